/*
 * Moves strings to and from streams and walks a memory block with a bounds-checked cursor. Stream
 * errors are left in the stream's state, while ByteReader throws exOutOfData. Both ways of reading
 * a string cut it at its first NUL through one shared helper.
 */
#include "serialize.h"

#include <algorithm>
#include <vector>

namespace tg7 {

namespace {

// Strings of a stream are read in pieces of this size, so a length from the file never allocates
// more than the stream actually holds.
std::size_t const STREAM_CHUNK = 64 * 1024;

// Without a NUL, find returns the end and all n bytes are kept.
std::string up_to_nul(char const* first, std::size_t n)
{
    char const* nul = std::find(first, first + n, '\0');
    return std::string(first, nul);
}

}  // namespace

void serialize_str(std::ostream& out, std::string const& s)
{
    serialize(out, static_cast<int>(s.size()));
    if (!s.empty())
        out.write(s.data(), static_cast<std::streamsize>(s.size()));
}

void serialize_str(std::istream& in, std::string& s)
{
    int length = 0;
    serialize(in, length);
    if (!in)
        return;
    if (length < 0) {
        in.setstate(std::ios::failbit);
        return;
    }
    // A length of 150000 is read as 65536, 65536 and 18928 bytes; s is assigned only once all have
    // arrived.
    std::vector<char> buffer;
    std::size_t left = static_cast<std::size_t>(length);
    while (left > 0) {
        std::size_t piece = std::min(left, STREAM_CHUNK);
        std::size_t old_size = buffer.size();
        buffer.resize(old_size + piece);
        if (!in.read(buffer.data() + old_size, static_cast<std::streamsize>(piece)))
            return;
        left -= piece;
    }
    s = up_to_nul(buffer.data(), buffer.size());
}

void ByteReader::seek(std::size_t position)
{
    // The end itself is a valid position, with nothing remaining.
    if (position > size)
        throw exOutOfData();
    pos = position;
}

ByteReader ByteReader::sub_reader(std::size_t length)
{
    need(length);
    ByteReader part(data + pos, length);
    pos += length;
    return part;
}

void ByteReader::read_reals(real* first, real* last)
{
    for (; first != last; ++first)
        *first = read_real();
}

std::string ByteReader::read_str()
{
    int length = read_i32();
    if (length < 0)
        throw exOutOfData();
    std::size_t n = static_cast<std::size_t>(length);
    need(n);
    std::string text = up_to_nul(data + pos, n);
    // Skips the full stored length, including bytes dropped after a NUL.
    pos += n;
    return text;
}

uint ByteReader::read_count(std::size_t min_record_size)
{
    uint count = read_u32();
    // Dividing avoids an overflowing product: with 100 bytes left and records of 12, a count of 8
    // passes and 9 throws.
    if (min_record_size > 0 && count > remaining() / min_record_size)
        throw exOutOfData();
    return count;
}

}  // namespace tg7
