#ifndef MM3D_TEXTURE_H
#define MM3D_TEXTURE_H

// One decoded image: tightly packed RGB or RGBA rows, the first row at the bottom of the picture.
class Texture
{
public:
    enum Format_e
    {
        FORMAT_RGB = 0,   // 3 bytes a pixel
        FORMAT_RGBA = 1,  // 4 bytes a pixel
    };

    // Result of every texture-filter read or write.
    enum Error_e : int  // fixed type: any int converts without leaving the enum
    {
        ERROR_NONE = 0,
        ERROR_NO_FILE,
        ERROR_NO_ACCESS,
        ERROR_FILE_OPEN,
        ERROR_FILE_READ,
        ERROR_BAD_MAGIC,
        ERROR_UNSUPPORTED_VERSION,
        ERROR_BAD_DATA,
        ERROR_UNEXPECTED_EOF,
        ERROR_UNSUPPORTED_OPERATION,
        ERROR_BAD_ARGUMENT,
        ERROR_UNKNOWN,
    };

    Texture();           // empty image: no names, no pixels, 0 x 0 RGBA
    virtual ~Texture();  // frees the names (free) and the pixels (array delete)

    Texture(const Texture&) = delete;  // names and pixels are owned
    Texture& operator=(const Texture&) = delete;

    // Constant text of a result code; "Invalid error code" for a value outside the enum.
    static const char* errorToString(Error_e err);

    char* m_name;           // short name (file base name without extension), malloc'ed, may be null
    char* m_filename;       // file the image was read from, malloc'ed, may be null
    bool m_isBad;           // placeholder for a file that could not be read
    int m_height;
    int m_width;
    Format_e m_format;
    unsigned char* m_data;  // m_height rows of m_width pixels, array new, may be null
    int m_origWidth;        // size as read from the file, set by the texture manager
    int m_origHeight;

    static int s_allocated;  // live Texture objects
};

#endif
