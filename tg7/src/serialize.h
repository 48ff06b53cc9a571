#ifndef TG7_SERIALIZE_H
#define TG7_SERIALIZE_H

#include "exceptions.h"
#include "types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

// Read and write helpers of the scene file: little-endian, packed. u32 and i32 are 4 bytes, a real
// is a 4-byte IEEE float, a bool is one byte (1 or 0), a string is an i32 byte count and the bytes.
namespace tg7 {

namespace detail {

inline std::uint32_t to_bits(uint v) { return v; }
inline std::uint32_t to_bits(int v) { return static_cast<std::uint32_t>(v); }
inline std::uint32_t to_bits(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline void from_bits(std::uint32_t bits, uint& v) { v = bits; }
inline void from_bits(std::uint32_t bits, int& v) { v = static_cast<int>(bits); }
inline void from_bits(std::uint32_t bits, float& v) { std::memcpy(&v, &bits, sizeof v); }

inline void put_u32(char* out, std::uint32_t bits)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

inline std::uint32_t get_u32(char const* in)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t(static_cast<unsigned char>(in[i])) << (8 * i);
    return bits;
}

}  // namespace detail

// Writes a uint, int or float as 4 little-endian bytes.
template<class T>
void serialize(std::ostream& out, T const& value)
{
    char bytes[4];
    detail::put_u32(bytes, detail::to_bits(value));
    out.write(bytes, 4);
}

inline void serialize(std::ostream& out, bool const& value)
{
    out.put(value ? 1 : 0);
}

// Reads a uint, int or float; on a short read the stream fails and the value is unchanged.
template<class T>
void serialize(std::istream& in, T& value)
{
    char bytes[4];
    if (in.read(bytes, 4))
        detail::from_bits(detail::get_u32(bytes), value);
}

inline void serialize(std::istream& in, bool& value)
{
    char byte;
    if (in.get(byte))
        value = byte != 0;
}

// The range forms handle each element of [first, last) in order.
template<class T>
void serialize(std::ostream& out, T* first, T* last)
{
    for (; first != last; ++first)
        serialize(out, *first);
}

template<class T>
void serialize(std::istream& in, T* first, T* last)
{
    for (; first != last && in; ++first)
        serialize(in, *first);
}

void serialize_str(std::ostream& out, std::string const& s);  // i32 length, then the bytes
// Reads a string; a length of 0 empties the destination. A negative length or a stream that ends
// early fails the stream and leaves the destination unchanged. Text after a NUL byte is dropped.
void serialize_str(std::istream& in, std::string& s);

// A little-endian reader over a block of memory that knows how many bytes remain. Every read past
// the end, and every count or length that cannot fit in what remains, throws exOutOfData.
class ByteReader {
public:
    class exOutOfData : public exGeneric {};

    ByteReader(char const* data, std::size_t size) : data(data), size(size), pos(0) {}

    std::size_t remaining() const { return size - pos; }
    std::size_t position() const { return pos; }
    void seek(std::size_t position);  // position <= size
    ByteReader sub_reader(std::size_t length);  // the next length bytes as a reader; skips past them

    uint read_u32();
    int read_i32() { return static_cast<int>(read_u32()); }
    real read_real();
    bool read_bool();
    void read_reals(real* first, real* last);
    std::string read_str();  // 0 <= length <= remaining(); the text up to the first NUL

    // A u32 count of records that each take at least min_record_size bytes; a count that could
    // not fit in what remains throws.
    uint read_count(std::size_t min_record_size);

private:
    void need(std::size_t n) const;

    char const* data;
    std::size_t size;
    std::size_t pos;
};

inline void ByteReader::need(std::size_t n) const
{
    if (n > remaining())
        throw exOutOfData();
}

inline uint ByteReader::read_u32()
{
    need(4);
    std::uint32_t bits = detail::get_u32(data + pos);
    pos += 4;
    return bits;
}

inline real ByteReader::read_real()
{
    real value;
    detail::from_bits(read_u32(), value);
    return value;
}

inline bool ByteReader::read_bool()
{
    need(1);
    return data[pos++] != 0;
}

}  // namespace tg7

#endif
