#ifndef TG7_TEXTURE_H
#define TG7_TEXTURE_H

#include <GL/glew.h>

#include <string>

#include "exceptions.h"
#include "sceneobject.h"

namespace tg7 {

// The part of a path after its last '/' or '\'; the whole path when it has neither.
std::string filename_base(std::string const& path);

// Handle of one OpenGL texture object; owns it and deletes it when destroyed.
class Texture : public SceneObject {
public:
    class exBadTexFile : public exGeneric {
    public:
        explicit exBadTexFile(std::string path);
        char const* what() const noexcept override;

    private:
        std::string text;
    };
    class exBadTexTarget : public exGeneric {};

    Texture(std::string const& file, int border, bool mipmapping);
    explicit Texture(unsigned int gl_name); // adopts an existing OpenGL texture
    virtual ~Texture();

    Texture(Texture const&) = delete;
    Texture& operator=(Texture const&) = delete;

    // Writes the size OpenGL reports into gl_size[0..1] and the stored one into stored[0..1].
    virtual void get_dimensions(int* stored, int* gl_size) = 0;
    // While texturing is enabled for the library: enables GL_TEXTURE_2D and binds.
    virtual void bind();

    GLuint get() const { return id; }
    std::string const& get_filename() const { return filename; }
    int get_border() const { return border; }
    bool get_mipmapping() const { return mipmapping; }
    GLenum get_target() const { return target; }

    // Sets the filters on the target; bind_first binds this texture first.
    void set_tex_filters(unsigned int min_filter, unsigned int mag_filter, bool bind_first);
    // search path + file name; with_cwd puts the working folder in front of a relative one.
    std::string get_full_path(bool with_cwd) const;

    static void set_search_path(std::string const& folder);
    static int get_max_texture_units(bool query_again = false); // at least 1
    static void enable(bool on);

    static constexpr GLenum NO_TARGET = 0x500; // GL_INVALID_ENUM: no target yet

protected:
    // Binds this texture for the library's own use: through bind() while texturing
    // is enabled, directly otherwise, so parameters always reach this texture.
    void bind_internal();
    static bool is_drive_absolute(std::string const& path);

    std::string filename;
    GLuint id;
    int border;
    bool mipmapping;
    GLenum target;

    static std::string search_path; // ends in "/" unless empty

private:
    static bool enable_flag;
};

// A 2-D texture loaded from an image file through the installed loader.
class Texture2D : public Texture {
public:
    class exNoTexLoader : public exGeneric {};

    // Full path, mipmap flag (in: wanted, out: made), width, height, border (in and out);
    // returns a new GL_TEXTURE_2D name, 0 on failure.
    using Loader = unsigned int (*)(std::string const&, bool&, int&, int&, int&);

    Texture2D(std::string const& file, int border, bool mipmapping,
              unsigned int wrap_s, unsigned int wrap_t);
    explicit Texture2D(unsigned int gl_name); // adopts an existing 2-D texture

    void get_dimensions(int* stored, int* gl_size) override;
    void get_wrap(unsigned int& wrap_s, unsigned int& wrap_t);

    static void set_texture_loader(Loader loader);

private:
    int width;
    int height;

    static Loader loader;
};

} // namespace tg7

#endif
