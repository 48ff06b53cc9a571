/*
 * Checks texture objects by creating them through a fake loader and reading the results back from
 * OpenGL. The search path, the on/off switch and the loader are static state of the texture
 * classes, so the fixture sets them before a test body runs and resets them afterwards. A typical
 * test makes a texture, then compares the object's getters, the fake's records or the OpenGL
 * parameters with what was asked for.
 */
#include "tg7/src/texture.h"

#include "tests/common/headless_gl.h"
#include "tests/tg7/fake_texloader.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TextureTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        fake_texloader::install();
        tg7::Texture::set_search_path("data/textures");
        tg7::Texture::enable(true);
    }

    // These settings outlive the texture objects. BindWithoutTargetThrows, for one, ends with
    // texturing disabled, which would leak into the next test without this reset.
    void TearDown() override
    {
        tg7::Texture::enable(true);
        tg7::Texture::set_search_path("");
        tg7::Texture2D::set_texture_loader(nullptr);
    }

    // The caller owns the result. Dropping it at once destroys the texture, but what the fake
    // loader recorded stays readable.
    static std::unique_ptr<tg7::Texture2D> make(std::string const& file, bool mipmap = false,
                                                GLenum wrap_s = GL_REPEAT, GLenum wrap_t = GL_REPEAT)
    {
        return std::make_unique<tg7::Texture2D>(file, 0, mipmap, wrap_s, wrap_t);
    }

    // Leaves name bound, so a test that cares about the current binding must bind again after
    // calling this.
    static GLint parameter(GLuint name, GLenum pname)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, pname, &value);
        return value;
    }

    static GLuint bound_texture()
    {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return GLuint(name);
    }
};

// A texture without target, as the base class leaves one made from a bare name.
class UntargetedTexture : public tg7::Texture {
public:
    UntargetedTexture() : Texture(0u) {}
    void get_dimensions(int*, int*) override {}
};

}  // namespace

// Both slash kinds count and the later one wins: "a\\b/sky.png" is cut at the slash,
// "maps/set\\sky.png" at the backslash. A trailing separator leaves an empty name. This needs no
// OpenGL, hence no fixture.
TEST(TextureName, FilenameBaseIsThePartAfterTheLastSeparator)
{
    EXPECT_EQ(tg7::filename_base("maps/set\\sky.png"), "sky.png");
    EXPECT_EQ(tg7::filename_base("a\\b/sky.png"), "sky.png");
    EXPECT_EQ(tg7::filename_base("sky.png"), "sky.png");
    EXPECT_EQ(tg7::filename_base("dir/"), "");
}

// A path skips the search path only if a separator follows the colon, so "C:sky.png" is still
// joined. Joining adds a slash after any non-empty search path without looking at its end, which
// is why "dir/" gives "dir//sky.png".
TEST_F(TextureTest, LoaderReceivesSearchPathUnlessPathIsDriveAbsolute)
{
    struct Case {
        char const* search_path;
        char const* file;
        char const* expected;
    };
    Case const cases[] = {
        {"data/textures", "sky.png", "data/textures/sky.png"},
        {"data/textures", "C:/img/sky.png", "C:/img/sky.png"},
        {"data/textures", "C:\\img\\sky.png", "C:\\img\\sky.png"},
        {"data/textures", "C:sky.png", "data/textures/C:sky.png"},
        {"data/textures", "C:", "data/textures/C:"}, // too short to be drive-absolute
        {"data/textures", "C", "data/textures/C"},
        {"", "sky.png", "sky.png"},
        {"dir/", "sky.png", "dir//sky.png"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        tg7::Texture::set_search_path(c.search_path);
        // The temporary texture is gone after this statement; only the path handed to the loader
        // matters here.
        make(c.file);
        EXPECT_EQ(fake_texloader::paths().back(), c.expected);
    }
}

// The loader gets the whole path, but the object keeps just the part after the last separator. The
// name is separate from the filename and starts as "Untitled".
TEST_F(TextureTest, KeepsBaseNameAndTheSizeTheLoaderReported)
{
    std::unique_ptr<tg7::Texture2D> const texture = make("maps/set\\sky.png");
    EXPECT_EQ(texture->get_filename(), "sky.png");
    EXPECT_EQ(texture->get_name(), "Untitled");
    EXPECT_EQ(texture->get(), fake_texloader::last_name());
    EXPECT_EQ(texture->get_target(), GLenum(GL_TEXTURE_2D));
    int stored[2] = {};
    int in_gl[2] = {};
    texture->get_dimensions(stored, in_gl);
    EXPECT_EQ(stored[0], fake_texloader::IMAGE_WIDTH);
    EXPECT_EQ(stored[1], fake_texloader::IMAGE_HEIGHT);
    EXPECT_EQ(in_gl[0], fake_texloader::IMAGE_WIDTH);
    EXPECT_EQ(in_gl[1], fake_texloader::IMAGE_HEIGHT);
}

// Both textures ask for mipmaps, so only the loader's report can explain the different filters. A
// mipmap filter on a texture without mipmaps would leave it incomplete, and OpenGL would not
// sample it properly.
TEST_F(TextureTest, MinificationFilterFollowsTheMipmapsTheLoaderMade)
{
    std::unique_ptr<tg7::Texture2D> const with = make("a.png", true);
    EXPECT_EQ(parameter(with->get(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(parameter(with->get(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    fake_texloader::report_no_mipmaps(true);
    std::unique_ptr<tg7::Texture2D> const without = make("b.png", true);
    EXPECT_EQ(parameter(without->get(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_TRUE(without->get_mipmapping()); // keeps what was asked for
}

// The two modes differ from each other and from the GL_REPEAT default, so swapped or dropped
// arguments show up.
TEST_F(TextureTest, WrapModesReachTheNewTexture)
{
    std::unique_ptr<tg7::Texture2D> const texture =
        make("sky.png", false, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE);
    unsigned int s = 0;
    unsigned int t = 0;
    texture->get_wrap(s, t);
    EXPECT_EQ(s, unsigned(GL_MIRRORED_REPEAT));
    EXPECT_EQ(t, unsigned(GL_CLAMP_TO_EDGE));
}

// While texturing is disabled bind() does nothing, so parameter calls that relied on it would
// change whichever texture happens to be bound. The texture in other plays that bystander.
TEST_F(TextureTest, WithTexturingDisabledParametersStillReachTheRightTexture)
{
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    tg7::Texture::enable(false);

    std::unique_ptr<tg7::Texture2D> const texture = make("sky.png", false, GL_CLAMP_TO_EDGE);
    // Construction may have changed the binding, so the bystander is bound again before the
    // filters are set.
    glBindTexture(GL_TEXTURE_2D, other);
    texture->set_tex_filters(GL_NEAREST, GL_NEAREST, true);

    EXPECT_EQ(parameter(texture->get(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(texture->get(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(texture->get(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // GL_REPEAT and GL_NEAREST_MIPMAP_LINEAR are OpenGL's initial values for a new texture, so
    // they prove that nothing was written to other.
    EXPECT_EQ(parameter(other, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(other, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    glDeleteTextures(1, &other);
}

TEST_F(TextureTest, BindEnablesAndBindsOnlyWhileTexturingIsEnabled)
{
    std::unique_ptr<tg7::Texture2D> const texture = make("sky.png");
    // Starts from nothing bound and the target disabled, so both changes expected below must come
    // from bind().
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);

    tg7::Texture::enable(false);
    texture->bind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(bound_texture(), 0u);

    tg7::Texture::enable(true);
    texture->bind();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(bound_texture(), texture->get());
}

// The switch is tested before the target: with texturing disabled, even a texture without target
// binds without an exception.
TEST_F(TextureTest, BindWithoutTargetThrows)
{
    UntargetedTexture texture;
    EXPECT_EQ(texture.get_target(), tg7::Texture::NO_TARGET);
    EXPECT_THROW(texture.bind(), tg7::Texture::exBadTexTarget);
    tg7::Texture::enable(false);
    EXPECT_NO_THROW(texture.bind());
}

TEST_F(TextureTest, FailuresOfTheLoaderAreReported)
{
    // The fake matches the joined path, not the bare filename, and the exception text carries that
    // joined path too.
    fake_texloader::fail_on("data/textures/missing.png");
    try {
        make("missing.png");
        FAIL() << "no exception";
    } catch (tg7::Texture::exBadTexFile const& e) {
        EXPECT_STREQ(e.what(), "Error loading texture file data/textures/missing.png");
    }

    tg7::Texture2D::set_texture_loader(nullptr);
    EXPECT_THROW(make("sky.png"), tg7::Texture2D::exNoTexLoader);
}

// The name is copied out because the object is gone when the second check runs.
TEST_F(TextureTest, DestructionDeletesTheOpenGlTexture)
{
    GLuint name = 0;
    {
        std::unique_ptr<tg7::Texture2D> const texture = make("sky.png");
        name = texture->get();
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureTest, AdoptsAnExistingTextureWithItsLevelZeroSizeAndFilter)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // 8 x 4 texels of 4 bytes each, 128 bytes in total.
    std::vector<unsigned char> const texels(8 * 4 * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Only level 0 exists, so a true get_mipmapping() below must come from this filter and not
    // from the levels present.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // With nothing bound, the constructor has to bind the texture itself to query it.
    glBindTexture(GL_TEXTURE_2D, 0);

    tg7::Texture2D const adopted(name);
    EXPECT_EQ(adopted.get(), name);
    EXPECT_TRUE(adopted.get_filename().empty());
    EXPECT_TRUE(adopted.get_mipmapping());
    EXPECT_EQ(adopted.get_border(), 0);
    EXPECT_EQ(adopted.get_target(), GLenum(GL_TEXTURE_2D));
    int stored[2] = {};
    int in_gl[2] = {};
    const_cast<tg7::Texture2D&>(adopted).get_dimensions(stored, in_gl);
    EXPECT_EQ(stored[0], 8);
    EXPECT_EQ(stored[1], 4);
}

TEST_F(TextureTest, FullPathPutsTheWorkingFolderInFrontOnRequest)
{
    std::unique_ptr<tg7::Texture2D> const texture = make("maps/sky.png");
    EXPECT_EQ(texture->get_full_path(false), "data/textures/sky.png");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The working folder is put in front only while it is shorter than 259 characters: 258 still
    // gives the long form, 259 the relative path.
    if (std::string(cwd).size() < 259)
        EXPECT_EQ(texture->get_full_path(true), std::string(cwd) + "/data/textures/sky.png");
    else
        EXPECT_EQ(texture->get_full_path(true), "data/textures/sky.png");
}

TEST_F(TextureTest, MaxTextureUnitsIsOpenGlsCountAndAtLeastOne)
{
    // If the query fails, units stays 0 and the expected count becomes 1.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    EXPECT_EQ(tg7::Texture::get_max_texture_units(), std::max(units, 1));
    EXPECT_EQ(tg7::Texture::get_max_texture_units(true), std::max(units, 1));
}
