// The OpenGL texture names of a model's materials, one set per drawing context,
// in the headless OpenGL context.

#include "mm3dlib/model.h"

#include "tests/common/headless_gl.h"

#include <list>
#include <string>
#include <vector>

#include "mm3dlib/agltex.h"
#include "mm3dlib/texmgr.h"
#include "mm3dlib/texture.h"
#include "tests/mm3dlib/model_fixture.h"
#include "texture_fixture.h"

// The manager's pending rescale notice.
extern bool _doWarning;

namespace
{

// Makes two members of Model callable from the tests and looks contexts up without side effects,
// so that a context the model failed to create, or to remove, shows up as such.
class ContextProbe : public ModelProbe
{
public:
    using Model::deleteGlTextures;
    using Model::invalidateTextures;

    // The context of that id, or null; unlike getTextureContext it makes none.
    TextureContext* find(unsigned int id)
    {
        for (TextureContext* context : m_textureContexts)
            if (context->m_context == id)
                return context;
        return nullptr;
    }
};

struct Upload
{
    int width;
    int height;
    std::vector<unsigned char> pixels;  // level 0, packed without row padding
};

class TextureContextTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the image library.
        ASSERT_TRUE(texture_fixture::startAllegro());
        TextureManager::getInstance()->registerTextureFilter(new AglTexTextureFilter());
        // The count is static and shared by all models, so the tests check its change from this
        // value.
        m_glTextures = Model::s_glTextures;
    }

    // Writes an RGBA PNG of numbered pixels; returns its path.
    std::string png(const std::string& name, int width, int height)
    {
        const std::string path = m_dir.path(name);
        // EXPECT instead of ASSERT, because the fatal form returns without a value and cannot
        // stand in a function that returns a string.
        EXPECT_TRUE(texture_fixture::writePng(path, width, height, texture_fixture::PNG_RGBA,
                                              texture_fixture::numberedPixels(width, height, 4)));
        return path;
    }

    // Appends a material the way a file reader does.
    static void addMaterial(Model& model, int type, const std::string& filename)
    {
        Model::Material* material = Model::Material::get();
        // Named after the current length of the list: m0, m1 and so on.
        material->m_name = "m" + std::to_string(model_fixture::materials(model).size());
        // The tests pass 0 for a textured material and 1 for one that gets no texture name.
        material->m_type = type;
        material->m_filename = filename;
        // Put straight into the list with a file name but no image, so it is loadTextures that has
        // to find the image. Unlike addTexture, this invalidates no context.
        model_fixture::materials(model).push_back(material);
    }

    // What OpenGL holds for a texture name at level 0.
    static Upload uploaded(int name, GLenum format)
    {
        Upload up = {0, 0, {}};
        // The level queries and the read-back below act on the bound texture, so the name has to
        // be bound first; 0 is bound again at the end.
        glBindTexture(GL_TEXTURE_2D, (GLuint)name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &up.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &up.height);
        // The buffer must have its full size before glGetTexImage writes into it: three bytes a
        // pixel for RGB, four otherwise.
        up.pixels.resize((size_t)up.width * up.height * (format == GL_RGB ? 3 : 4));
        // With the default alignment of 4, a row of two RGB pixels would be written as 8 bytes
        // instead of 6 and run past the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, up.pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        return up;
    }

    // Uses the same packed layout as uploaded(), so the two vectors can be compared directly.
    static std::vector<unsigned char> pixelsOf(const Texture* image)
    {
        const size_t bytes = (size_t)image->m_width * image->m_height *
                             (image->m_format == Texture::FORMAT_RGB ? 3 : 4);
        return std::vector<unsigned char>(image->m_data, image->m_data + bytes);
    }

    texture_fixture::ManagerReset m_reset;
    texture_fixture::TempDir m_dir;
    ContextProbe m_model;  // declared last: its names go before the manager's images
    int m_glTextures = 0;  // names held before the test
};

TEST_F(TextureContextTest, TexturedMaterialsGetUploadedNames)
{
    addMaterial(m_model, 1, "");
    addMaterial(m_model, 0, png("odd.png", 100, 60));
    addMaterial(m_model, 0, "");  // textured kind without a file: skipped
    // Starts clear so that only this load can raise the notice, which the rescale from 100x60 to
    // 128x64 does.
    _doWarning = false;

    EXPECT_TRUE(m_model.loadTextures(1));
    Model::TextureContext* context = m_model.find(1);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->m_valid);
    // One entry for each material, in the same order, with -1 where there is no texture. The index
    // of a material is thus also the index of its name.
    ASSERT_EQ(context->m_textures.size(), 3u);
    EXPECT_EQ(context->m_textures[0], -1);
    EXPECT_EQ(context->m_textures[2], -1);
    const int name = context->m_textures[1];
    EXPECT_GT(name, 0);
    EXPECT_EQ(Model::s_glTextures, m_glTextures + 1);
    // The material carries the same name as the context's entry.
    EXPECT_EQ(model_fixture::materials(m_model)[1]->m_glTexture, (unsigned)name);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_FALSE(_doWarning);  // the rescale notice is settled after the load

    const Texture* image = m_model.getTextureData(1);
    ASSERT_NE(image, nullptr);
    // The model points at the manager's cached image for that file, not at a copy of its own.
    EXPECT_EQ(image, TextureManager::getInstance()->getTexture(m_model.getTextureFilename(1)));
    EXPECT_EQ(m_model.getTextureData(0), nullptr);

    const Upload up = uploaded(name, GL_RGBA);
    // The size is that of the rescaled image, not that of the file.
    EXPECT_EQ(up.width, 128);
    EXPECT_EQ(up.height, 64);
    EXPECT_EQ(up.pixels, pixelsOf(image));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TextureContextTest, UnreadableImageGetsThePlaceholder)
{
    const std::string missing = m_dir.path("missing.png");
    addMaterial(m_model, 0, missing);
    // The return value is not checked here; what counts is that a usable image and name come out.
    m_model.loadTextures(1);

    const Texture* image = m_model.getTextureData(0);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->m_isBad);
    // The whole path is kept in the name, so the material that failed to load can still be
    // identified.
    EXPECT_EQ(std::string(image->m_filename), "bad: " + missing);
    const int name = m_model.find(1)->m_textures[0];
    EXPECT_GT(name, 0);
    const Upload up = uploaded(name, GL_RGBA);
    // The placeholder is 8x8 and is uploaded like any other image.
    EXPECT_EQ(up.width, 8);
    EXPECT_EQ(up.height, 8);
    EXPECT_EQ(up.pixels, pixelsOf(image));
}

TEST_F(TextureContextTest, EachContextHasNamesOfItsOwn)
{
    // Different sizes let the width of an upload tell which image it holds.
    addMaterial(m_model, 0, png("a.png", 2, 2));
    addMaterial(m_model, 0, png("b.png", 4, 4));
    m_model.loadTextures(1);
    m_model.loadTextures(2);
    const std::vector<int> one = m_model.find(1)->m_textures;
    const std::vector<int> two = m_model.find(2)->m_textures;
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(m_model.find(1)->m_valid);
    EXPECT_TRUE(m_model.find(2)->m_valid);
    // Two materials in each of two contexts make four names.
    EXPECT_EQ(Model::s_glTextures, m_glTextures + 4);
    for (int a : one)
        for (int b : two)
            EXPECT_NE(a, b);
    // One image for both, the same picture in both contexts' textures.
    EXPECT_EQ(uploaded(one[1], GL_RGBA).pixels, uploaded(two[1], GL_RGBA).pixels);
    EXPECT_EQ(uploaded(two[1], GL_RGBA).width, 4);

    // The materials hold the names of the last load.
    EXPECT_EQ(model_fixture::materials(m_model)[0]->m_glTexture, (unsigned)two[0]);
}

TEST_F(TextureContextTest, ContextZeroMakesNamesWithoutUploading)
{
    addMaterial(m_model, 0, png("a.png", 2, 2));
    m_model.loadTextures(0);
    // Id 0 leaves no context record, so the name exists only in the material.
    EXPECT_TRUE(m_model.m_textureContexts.empty());
    const GLuint name = model_fixture::materials(m_model)[0]->m_glTexture;
    EXPECT_GT(name, 0u);
    EXPECT_FALSE(glIsTexture(name));  // generated, never bound
    EXPECT_NE(m_model.getTextureData(0), nullptr);
    EXPECT_EQ(Model::s_glTextures, m_glTextures + 1);
    // No context owns this name, so the test deletes it and lowers the count itself, keeping the
    // total right for the tests that follow.
    glDeleteTextures(1, &name);
    --Model::s_glTextures;
}

TEST_F(TextureContextTest, ReloadDeletesTheFormerNames)
{
    addMaterial(m_model, 0, png("a.png", 2, 2));
    addMaterial(m_model, 1, "");
    m_model.loadTextures(1);
    const int first = m_model.find(1)->m_textures[0];
    m_model.loadTextures(1);
    // Still one name after two loads: the former one was given back, not just overwritten.
    EXPECT_EQ(Model::s_glTextures, m_glTextures + 1);
    ASSERT_EQ(m_model.find(1)->m_textures.size(), 2u);
    const int second = m_model.find(1)->m_textures[0];
    EXPECT_TRUE(glIsTexture(second));
    if (second != first)  // OpenGL may hand a deleted name out again
    {
        EXPECT_FALSE(glIsTexture(first));
    }
    EXPECT_EQ(m_model.m_textureContexts.size(), 1u);
}

TEST_F(TextureContextTest, NewTexturedMaterialInvalidatesEveryContext)
{
    addMaterial(m_model, 0, png("a.png", 2, 2));
    m_model.loadTextures(1);
    m_model.loadTextures(2);

    // A plain colour needs no texture name, so the contexts stay valid although the list of
    // materials has grown.
    m_model.addColorMaterial("plain");
    EXPECT_TRUE(m_model.find(1)->m_valid);
    EXPECT_TRUE(m_model.find(2)->m_valid);

    Texture* image = TextureManager::getInstance()->getTexture(png("b.png", 4, 4).c_str());
    ASSERT_NE(image, nullptr);
    // a.png is material 0 and the plain colour material 1, so the new texture becomes 2.
    ASSERT_EQ(m_model.addTexture(image), 2);
    EXPECT_FALSE(m_model.find(1)->m_valid);
    EXPECT_FALSE(m_model.find(2)->m_valid);
    EXPECT_EQ(m_model.find(1)->m_textures.size(), 1u);  // names stay until the next load
    EXPECT_GT(m_model.find(1)->m_textures[0], 0);

    // Loading context 1 makes only that one valid again; context 2 waits for a load of its own.
    m_model.loadTextures(1);
    const Model::TextureContext* context = m_model.find(1);
    EXPECT_TRUE(context->m_valid);
    ASSERT_EQ(context->m_textures.size(), 3u);
    // The plain colour added since the first load gets its -1 entry now.
    EXPECT_EQ(context->m_textures[1], -1);
    EXPECT_EQ(uploaded(context->m_textures[2], GL_RGBA).width, 4);
    EXPECT_FALSE(m_model.find(2)->m_valid);
}

TEST_F(TextureContextTest, DeletingNamesKeepsTheContext)
{
    addMaterial(m_model, 0, png("a.png", 2, 2));
    addMaterial(m_model, 1, "");
    m_model.loadTextures(1);
    const int name = m_model.find(1)->m_textures[0];

    m_model.deleteGlTextures(1);
    const Model::TextureContext* context = m_model.find(1);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->m_valid);
    // The vector keeps its length and each name turns into -1, so a deleted name cannot be used or
    // deleted a second time.
    EXPECT_EQ(context->m_textures, std::vector<int>({-1, -1}));
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(Model::s_glTextures, m_glTextures);

    // An id the model has not seen gets an empty context that is not valid.
    m_model.deleteGlTextures(9);
    ASSERT_NE(m_model.find(9), nullptr);
    EXPECT_TRUE(m_model.find(9)->m_textures.empty());
    EXPECT_FALSE(m_model.find(9)->m_valid);
    // Context 1 and the newly made context 9.
    EXPECT_EQ(m_model.m_textureContexts.size(), 2u);
}

TEST_F(TextureContextTest, RemovingAContextDeletesItsNames)
{
    addMaterial(m_model, 0, png("a.png", 2, 2));
    m_model.loadTextures(1);
    m_model.loadTextures(2);
    const int name = m_model.find(1)->m_textures[0];

    m_model.removeContext(7);  // none with that id
    // Removing an unknown id does not create a context, unlike deleting its names.
    EXPECT_EQ(m_model.m_textureContexts.size(), 2u);

    m_model.removeContext(1);
    EXPECT_EQ(m_model.find(1), nullptr);
    ASSERT_EQ(m_model.m_textureContexts.size(), 1u);
    EXPECT_FALSE(glIsTexture(name));
    // The names of the other context are untouched, even though both show the same image.
    EXPECT_TRUE(glIsTexture(m_model.find(2)->m_textures[0]));
    EXPECT_EQ(Model::s_glTextures, m_glTextures + 1);
}

TEST_F(TextureContextTest, NamesFollowTheMaterialsAfterADeletion)
{
    addMaterial(m_model, 0, png("two.png", 2, 2));
    addMaterial(m_model, 0, png("four.png", 4, 4));
    addMaterial(m_model, 0, png("eight.png", 8, 8));
    m_model.loadTextures(1);

    // Takes out the middle material, so the one after it moves from index 2 to 1.
    m_model.deleteTexture(1);
    EXPECT_FALSE(m_model.find(1)->m_valid);
    m_model.loadTextures(1);
    const std::vector<int> names = m_model.find(1)->m_textures;
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(uploaded(names[0], GL_RGBA).width, 2);
    // Width 8 at index 1 shows that the names were made again for the shortened list; a stale
    // entry would show 4.
    EXPECT_EQ(uploaded(names[1], GL_RGBA).width, 8);
    // The three former names are gone and two new ones are held.
    EXPECT_EQ(Model::s_glTextures, m_glTextures + 2);
}

TEST_F(TextureContextTest, DestroyedModelGivesItsNamesBack)
{
    {
        // A model of its own in an inner scope, so that its destructor runs before the final count
        // is checked.
        ContextProbe model;
        addMaterial(model, 0, png("a.png", 2, 2));
        addMaterial(model, 0, png("b.png", 2, 2));
        model.loadTextures(1);
        model.loadTextures(3);
        // Two textures in each of two contexts, none of them removed by hand before the model
        // goes.
        EXPECT_EQ(Model::s_glTextures, m_glTextures + 4);
    }
    EXPECT_EQ(Model::s_glTextures, m_glTextures);
}

TEST_F(TextureContextTest, RgbRowsAreUploadedWithoutPadding)
{
    // Two RGB pixels make a 6-byte row, which OpenGL's default unpack alignment would pad to 8.
    FakeTextureFilter* filter = new FakeTextureFilter("rgb");
    // Two is already a power of two, so no rescale changes the rows under test.
    filter->m_width = 2;
    filter->m_height = 2;
    filter->m_format = Texture::FORMAT_RGB;
    filter->m_fill = 10;
    TextureManager::getInstance()->registerTextureFilter(filter);
    // No such file is written here; the scripted filter supplies the image.
    addMaterial(m_model, 0, "tiny.rgb");
    m_model.loadTextures(1);

    const Texture* image = m_model.getTextureData(0);
    ASSERT_NE(image, nullptr);
    // Stops here if the filter was not used, since the placeholder is RGBA and would not test RGB
    // rows.
    ASSERT_FALSE(image->m_isBad);
    // Read back as RGB with packed rows: 2 x 2 x 3 = 12 bytes, the same layout as the image.
    const Upload up = uploaded(m_model.find(1)->m_textures[0], GL_RGB);
    EXPECT_EQ(up.width, 2);
    EXPECT_EQ(up.pixels, pixelsOf(image));
    GLint alignment = 0;
    // The alignment is state of the OpenGL context, not of one texture, so a changed value would
    // affect later uploads by other code.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);  // left as it was
}

}  // namespace
