/*
 * Wraps OpenGL texture names in objects that load, bind, query and delete them. A 2-D texture
 * built from a file joins the shared search path to the name, hands the result to the installed
 * loader and then sets wrap modes and filters on the name it gets back; one built from an existing
 * name reads its properties from OpenGL instead. The search path, the enable flag and the loader
 * are static, so the path and loader must be set before a file is loaded. Calls that touch OpenGL
 * need a current context, and the queries leave this texture bound.
 */
#include "texture.h"

#include <unistd.h>

#include <utility>

namespace tg7 {

namespace {

// Size of the buffer the working folder is read into.
constexpr std::size_t CWD_BUFFER_SIZE = 259;

bool is_mipmap_filter(GLint filter)
{
    return filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_NEAREST
        || filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_LINEAR;
}

} // namespace

std::string filename_base(std::string const& path)
{
    // Both separators count, so "a/b\c.png" gives "c.png"; a path ending in a separator gives an
    // empty string.
    std::string::size_type const slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Texture::search_path;
bool Texture::enable_flag = true;
Texture2D::Loader Texture2D::loader = nullptr;

Texture::exBadTexFile::exBadTexFile(std::string path)
    : text("Error loading texture file " + std::move(path))
{
}

char const* Texture::exBadTexFile::what() const noexcept
{
    return text.c_str();
}

Texture::Texture(std::string const& file, int border, bool mipmapping)
    : SceneObject("Untitled"), filename(filename_base(file)), id(0), border(border),
      mipmapping(mipmapping), target(NO_TARGET)
{
}

Texture::Texture(unsigned int gl_name)
    : SceneObject("Untitled"), id(gl_name), border(0), mipmapping(false), target(NO_TARGET)
{
}

Texture::~Texture()
{
    // Also runs when a derived constructor throws, since the base is complete by then; id is still
    // 0 if loading failed.
    if (id != 0)
        glDeleteTextures(1, &id);
}

void Texture::bind()
{
    // Returning here also skips the target check, so a disabled bind never throws.
    if (!enable_flag)
        return;
    glEnable(GL_TEXTURE_2D);
    if (target == NO_TARGET)
        throw exBadTexTarget();
    glBindTexture(target, id);
}

void Texture::bind_internal()
{
    if (enable_flag) {
        bind();
        return;
    }
    if (target == NO_TARGET)
        throw exBadTexTarget();
    glBindTexture(target, id);
}

void Texture::set_tex_filters(unsigned int min_filter, unsigned int mag_filter, bool bind_first)
{
    if (bind_first)
        bind_internal();
    // Parameters go to whatever is bound to target, so a caller passing bind_first as false must
    // have bound this texture already.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min_filter));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(mag_filter));
}

bool Texture::is_drive_absolute(std::string const& path)
{
    // The size test comes first to keep the indexing in range: "C:/a.png" passes, while "C:a.png"
    // does not.
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string Texture::get_full_path(bool with_cwd) const
{
    std::string const path = search_path + filename;
    if (!with_cwd || is_drive_absolute(path))
        return path;
    char cwd[CWD_BUFFER_SIZE];
    // The buffer must also hold the terminator, so a folder of up to 258 bytes fits.
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return path; // working folder unknown (or too long): the path stays relative
    return std::string(cwd) + "/" + path;
}

void Texture::set_search_path(std::string const& folder)
{
    // An empty folder gets no slash, which would otherwise turn "a.png" into "/a.png".
    search_path = folder.empty() ? std::string() : folder + "/";
}

int Texture::get_max_texture_units(bool query_again)
{
    static GLint result = 0;
    // The limit is cached after the first successful query; a result still at 0 is asked for again
    // on the next call.
    if (result == 0 || query_again)
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &result);
    return result < 1 ? 1 : result;
}

void Texture::enable(bool on)
{
    enable_flag = on;
}

Texture2D::Texture2D(std::string const& file, int border, bool mipmapping,
                     unsigned int wrap_s, unsigned int wrap_t)
    : Texture(file, border, mipmapping), width(0), height(0)
{
    std::string const full_path = is_drive_absolute(file) ? file : search_path + file;
    target = GL_TEXTURE_2D;
    if (loader == nullptr)
        throw exNoTexLoader();
    bool made_mipmaps = mipmapping;
    id = loader(full_path, made_mipmaps, width, height, this->border);
    if (id == 0)
        throw exBadTexFile(full_path);
    bind_internal();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap_s));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap_t));
    // Filtering follows what the loader made, not what was requested: a mipmap filter on a texture
    // without its mipmap levels would leave it incomplete. The bind above allows false here.
    set_tex_filters(made_mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, GL_LINEAR, false);
}

Texture2D::Texture2D(unsigned int gl_name)
    : Texture(gl_name), width(0), height(0)
{
    target = GL_TEXTURE_2D;
    bind_internal();
    GLint min_filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    // Inferred from the filter alone, without looking at the levels; OpenGL's default minification
    // filter is a mipmap one, so an untouched texture counts as mipmapped.
    mipmapping = is_mipmap_filter(min_filter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BORDER, &border);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
}

void Texture2D::get_dimensions(int* stored, int* gl_size)
{
    bind_internal();
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &gl_size[0]);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &gl_size[1]);
    stored[0] = width;
    stored[1] = height;
}

void Texture2D::get_wrap(unsigned int& wrap_s, unsigned int& wrap_t)
{
    bind_internal();
    GLint s = 0;
    GLint t = 0;
    glGetTexParameteriv(target, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(target, GL_TEXTURE_WRAP_T, &t);
    wrap_s = static_cast<unsigned int>(s);
    wrap_t = static_cast<unsigned int>(t);
}

void Texture2D::set_texture_loader(Loader new_loader)
{
    // Affects later file loads only; a null loader makes them throw exNoTexLoader.
    loader = new_loader;
}

} // namespace tg7
