// Drawing of Model read back from a headless framebuffer: materials, selection colours,
// hidden triangles, textures, wireframe, the normals sent, the skeletal and frame poses
// (short frame lists included), lines, points and joints, display lists, and images loaded
// from PNG files for a drawing context.

#include <GL/glew.h>

#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "mm3dlib/agltex.h"
#include "mm3dlib/log.h"
#include "mm3dlib/texmgr.h"
#include "mm3dlib/texture.h"
#include "tests/common/headless_gl.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/texture_fixture.h"

namespace
{
using namespace model_fixture;

// The viewport shows model space x and y from 0 to SPAN, so one unit is eight pixels.
const double SPAN = 8.0;
const double PIXELS_PER_UNIT = headless_gl::width / SPAN;
// Byte tolerance of a colour read back (rounding of the colour and texture paths).
const int COLOUR_TOLERANCE = 2;
const float NORMAL_TOLERANCE = 1e-5f;

const double ZERO[3] = {0.0, 0.0, 0.0};
const double PI = 3.14159265358979323846;

struct Rgb
{
    int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb rgb(float r, float g, float b)
{
    return {(int)std::lround(r * 255), (int)std::lround(g * 255), (int)std::lround(b * 255)};
}

const Rgb BLACK = {0, 0, 0};
const Rgb WHITE = rgb(1, 1, 1);
const Rgb GREY = rgb(0.9f, 0.9f, 0.9f);
const Rgb RED = rgb(1, 0, 0);
const Rgb GREEN = rgb(0, 1, 0);
const Rgb BLUE = rgb(0, 0, 1);
const Rgb YELLOW = rgb(1, 1, 0);
const Rgb MAGENTA = rgb(1, 0, 1);

// The colour of the pixel under model point (x, y).
Rgb pixel(double x, double y)
{
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels((int)(x * PIXELS_PER_UNIT), (int)(y * PIXELS_PER_UNIT), 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult colourNear(const Rgb& got, const Rgb& want)
{
    if (std::abs(got.r - want.r) <= COLOUR_TOLERANCE &&
        std::abs(got.g - want.g) <= COLOUR_TOLERANCE &&
        std::abs(got.b - want.b) <= COLOUR_TOLERANCE)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

#define EXPECT_PIXEL(x, y, want) EXPECT_TRUE(colourNear(pixel(x, y), want)) << "at " << x << ", " << y

// The pixels of the model-space box [x0, x1] x [y0, y1].
std::vector<Rgb> pixels(double x0, double y0, double x1, double y1)
{
    const int px0 = (int)(x0 * PIXELS_PER_UNIT), py0 = (int)(y0 * PIXELS_PER_UNIT);
    const int w = (int)(x1 * PIXELS_PER_UNIT) - px0, h = (int)(y1 * PIXELS_PER_UNIT) - py0;
    std::vector<GLubyte> p(4 * w * h);
    glReadPixels(px0, py0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    std::vector<Rgb> out;
    for (int i = 0; i < w * h; ++i)
        out.push_back({p[4 * i], p[4 * i + 1], p[4 * i + 2]});
    return out;
}

// How many pixels of the box are of colour `want`.
int countPixels(double x0, double y0, double x1, double y1, const Rgb& want)
{
    int count = 0;
    for (const Rgb& c : pixels(x0, y0, x1, y1))
        count += colourNear(c, want) ? 1 : 0;
    return count;
}

// How many pixels of the box are not black.
int countLit(double x0, double y0, double x1, double y1)
{
    int count = 0;
    for (const Rgb& c : pixels(x0, y0, x1, y1))
        count += colourNear(c, BLACK) ? 0 : 1;
    return count;
}

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void expectNormal(float x, float y, float z)
{
    float n[4];
    glGetFloatv(GL_CURRENT_NORMAL, n);
    EXPECT_NEAR(n[0], x, NORMAL_TOLERANCE);
    EXPECT_NEAR(n[1], y, NORMAL_TOLERANCE);
    EXPECT_NEAR(n[2], z, NORMAL_TOLERANCE);
}

// Adds the square [x0, x1] x [y0, y1] at z = 0 facing +z as the triangles (0, 1, 2) and
// (0, 2, 3) of its corners, with texture coordinates 0 to 1 across it. Returns the index of
// its first triangle; its second follows.
int addSquare(Model& model, double x0, double y0, double x1, double y1, int joint = -1)
{
    const int v = appendVertex(model, x0, y0, 0.0, joint);
    appendVertex(model, x1, y0, 0.0, joint);
    appendVertex(model, x1, y1, 0.0, joint);
    appendVertex(model, x0, y1, 0.0, joint);
    const int t = appendTriangle(model, v, v + 1, v + 2);
    appendTriangle(model, v, v + 2, v + 3);
    const float s[2][3] = {{0, 1, 1}, {0, 1, 0}};
    const float tt[2][3] = {{0, 0, 1}, {0, 1, 1}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
        {
            triangles(model)[t + k]->m_s[i] = s[k][i];
            triangles(model)[t + k]->m_t[i] = tt[k][i];
        }
    return t;
}

void setSquare(Model& model, int t, void (*edit)(Model::Triangle*))
{
    edit(triangles(model)[t]);
    edit(triangles(model)[t + 1]);
}

void hide(Model::Triangle* tri) { tri->m_visible = false; }
void select(Model::Triangle* tri) { tri->m_selected = true; }

// A colour-only material (type 1) appended to the model.
Model::Material* addMaterial(Model& model)
{
    Model::Material* material = Model::Material::get();
    material->m_type = 1;
    materials(model).push_back(material);
    return material;
}

// A group of both triangles of the square at t, with material `material`.
int squareGroup(Model& model, int t, int material = -1, unsigned char smooth = 255)
{
    const int g = appendGroup(model, {t, t + 1}, 180, smooth);
    groups(model)[g]->m_materialIndex = material;
    return g;
}

// A fresh framebuffer with fixed-function state that shows the current colour unlit.
class ModelDrawTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        glViewport(0, 0, headless_gl::width, headless_gl::height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, SPAN, 0.0, SPAN, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glPointSize(1.0f);
        const float defaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, defaultAmbient);
        for (GLenum light = GL_LIGHT0; light < GL_LIGHT0 + 8; ++light)
            glDisable(light);
        glColor3f(1.0f, 1.0f, 1.0f);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override
    {
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        if (!textures.empty())
            glDeleteTextures((GLsizei)textures.size(), textures.data());
        log_enable_error(false);
    }

    void clear() { glClear(GL_COLOR_BUFFER_BIT); }

    // A 2 x 2 texture, nearest filtered: red and green along the bottom row, blue and
    // yellow along the top row.
    GLuint quadrantTexture()
    {
        static const GLubyte texels[16] = {255, 0, 0, 255, 0, 255, 0, 255,
                                           0, 0, 255, 255, 255, 255, 0, 255};
        GLuint name = 0;
        glGenTextures(1, &name);
        textures.push_back(name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glBindTexture(GL_TEXTURE_2D, 0);
        return name;
    }

    // A textured material whose own texture name shows the quadrant image.
    Model::Material* texturedMaterial(Model& model)
    {
        Model::Material* material = addMaterial(model);
        material->m_type = 0;
        material->m_textureData = &image;
        material->m_glTexture = quadrantTexture();
        return material;
    }

    void expectQuadrants(const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_PIXEL(2.5, 2.5, RED);
        EXPECT_PIXEL(5.5, 2.5, GREEN);
        EXPECT_PIXEL(2.5, 5.5, BLUE);
        EXPECT_PIXEL(5.5, 5.5, YELLOW);
    }

    Texture image;  // stands for a decoded image; drawing reads only its bad flag
    std::vector<GLuint> textures;
};

// ---- what a draw changes ------------------------------------------------------------

TEST_F(ModelDrawTest, UninitialisedModelIsNotDrawn)
{
    ModelProbe model;
    addSquare(model, 1, 1, 7, 7);
    squareGroup(model, 0);
    model.m_initialized = false;
    model.m_drawJoints = Model::JOINTMODE_LINES;
    appendJoint(model, -1, ZERO, ZERO);
    appendJoint(model, 0, ZERO, ZERO);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glPointSize(7.0f);

    model.draw(Model::DRAWOPT_TEXTURES, 0);
    model.drawPoints();
    model.drawJoints();
    EXPECT_PIXEL(4, 4, BLACK);
    GLint mode[2];
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    float size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 7.0f);
    EXPECT_FALSE(model.m_validNormals);

    // Lines switch texturing off before they look at the model.
    glEnable(GL_TEXTURE_2D);
    model.drawLines();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_PIXEL(4, 4, BLACK);
}

TEST_F(ModelDrawTest, DrawMarksEveryTriangleAndBringsNormalsUpToDate)
{
    ModelProbe model;
    addSquare(model, 1, 1, 3, 3);
    addSquare(model, 5, 5, 7, 7);
    squareGroup(model, 0);
    setSquare(model, 2, hide);
    model.draw(0, 0);
    EXPECT_TRUE(model.m_validNormals);
    for (const Model::Triangle* tri : model.m_triangles)
        EXPECT_TRUE(tri->m_marked);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(ModelDrawTest, HiddenTrianglesAreSkippedInGroupsAndUngrouped)
{
    ModelProbe model;
    const int grouped = addSquare(model, 0.5, 1, 2.5, 7);
    const int ungrouped = addSquare(model, 3, 1, 5, 7);
    const int shown = addSquare(model, 5.5, 1, 7.5, 7);
    squareGroup(model, grouped);
    squareGroup(model, shown);
    setSquare(model, grouped, hide);
    setSquare(model, ungrouped, hide);
    model.draw(0, 0);
    EXPECT_PIXEL(1.5, 4, BLACK);
    EXPECT_PIXEL(4, 4, BLACK);
    EXPECT_PIXEL(6.5, 4, WHITE);
}

TEST_F(ModelDrawTest, TriangleListedInTwoGroupsIsDrawnTwice)
{
    ModelProbe model;
    const int twice = addSquare(model, 1, 1, 3, 7);
    const int once = addSquare(model, 5, 1, 7, 7);
    squareGroup(model, twice);
    appendGroup(model, {twice, twice + 1, once, once + 1});
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.25f, 0.25f, 0.25f);  // without materials the caller's colour stays
    model.draw(0, 0);
    EXPECT_PIXEL(2, 4, rgb(0.5f, 0.5f, 0.5f));
    EXPECT_PIXEL(6, 4, rgb(0.25f, 0.25f, 0.25f));
}

TEST_F(ModelDrawTest, PolygonModeFollowsTheWireframeOption)
{
    ModelProbe model;
    addSquare(model, 1, 1, 7, 7);
    squareGroup(model, 0);
    GLint mode[2];

    glPolygonMode(GL_BACK, GL_POINT);
    model.draw(0, 0);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    EXPECT_EQ(mode[1], GL_POINT);  // only the front faces are set
    EXPECT_PIXEL(4, 2, WHITE);

    clear();
    model.draw(Model::DRAWOPT_WIREFRAME, 0);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_EQ(mode[1], GL_LINE);
    EXPECT_PIXEL(4, 2, BLACK);
    EXPECT_GT(countLit(0.5, 0.5, 7.5, 1.5), 0);  // the bottom edge
}

// ---- colours and materials ----------------------------------------------------------

// Four squares from left to right: a and b in one group, b selected; c and d ungrouped,
// c selected.
struct SelectionRow
{
    ModelProbe model;

    SelectionRow()
    {
        const int a = addSquare(model, 0, 1, 2, 7);
        const int b = addSquare(model, 2, 1, 4, 7);
        const int c = addSquare(model, 4, 1, 6, 7);
        addSquare(model, 6, 1, 8, 7);
        appendGroup(model, {a, a + 1, b, b + 1});
        setSquare(model, b, select);
        setSquare(model, c, select);
    }
};

TEST_F(ModelDrawTest, SelectionColoursChangeOnlyWhereTheSelectionChanges)
{
    struct Case
    {
        unsigned options;
        Rgb a, b, c, d;
    };
    // Without materials the first square keeps the caller's colour; with them the group's
    // selection is not shown, but the ungrouped triangles carry the group's selection state on.
    const Case cases[] = {
        {0, BLUE, RED, RED, GREY},
        {Model::DRAWOPT_TEXTURES, GREY, GREY, GREY, GREY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        SelectionRow row;
        clear();
        glColor3f(0.0f, 0.0f, 1.0f);
        row.model.draw(c.options, 0);
        EXPECT_PIXEL(1, 4, c.a);
        EXPECT_PIXEL(3, 4, c.b);
        EXPECT_PIXEL(5, 4, c.c);
        EXPECT_PIXEL(7, 4, c.d);
    }
}

TEST_F(ModelDrawTest, MaterialColoursLightTheGroupThatUsesThem)
{
    // No light is on: each pixel shows the emission plus the ambient colour.
    const float everywhere[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, everywhere);
    glEnable(GL_LIGHTING);

    ModelProbe model;
    const int own = addSquare(model, 0.5, 1, 2.5, 7);
    const int none = addSquare(model, 3, 1, 5, 7);
    addSquare(model, 5.5, 1, 7.5, 7);
    Model::Material* material = addMaterial(model);
    const float ambient[4] = {0.4f, 0.0f, 0.0f, 1.0f};
    const float emissive[4] = {0.0f, 0.5f, 0.0f, 1.0f};
    for (int k = 0; k < 4; ++k)
    {
        material->m_ambient[k] = ambient[k];
        material->m_emissive[k] = emissive[k];
    }
    squareGroup(model, own, 0);
    squareGroup(model, none, -1);

    const Rgb DEFAULT_AMBIENT = rgb(0.2f, 0.2f, 0.2f);
    model.draw(Model::DRAWOPT_TEXTURES, 0);
    EXPECT_PIXEL(1.5, 4, rgb(0.4f, 0.5f, 0.0f));
    EXPECT_PIXEL(4, 4, DEFAULT_AMBIENT);
    EXPECT_PIXEL(6.5, 4, DEFAULT_AMBIENT);  // ungrouped

    // The default material the ungrouped pass leaves behind.
    float diffuse[4], specular[4], shininess = -1.0f;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
    EXPECT_FLOAT_EQ(specular[0], 0.0f);
    EXPECT_FLOAT_EQ(shininess, 0.0f);

    // Without materials every group gets the default material.
    clear();
    model.draw(0, 0);
    EXPECT_PIXEL(1.5, 4, DEFAULT_AMBIENT);
    glDisable(GL_LIGHTING);
}

// ---- textures -----------------------------------------------------------------------

TEST_F(ModelDrawTest, TexturedGroupShowsItsImageWithItsWrapModes)
{
    ModelProbe model;
    addSquare(model, 1, 1, 7, 7);
    Model::Material* material = texturedMaterial(model);
    material->m_sClamp = true;
    squareGroup(model, 0, 0);
    glColor3f(0.0f, 0.0f, 0.0f);  // the material sets white before the image

    model.draw(Model::DRAWOPT_TEXTURES, 0);
    expectQuadrants("drawn with the material's own texture name");
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), (GLint)material->m_glTexture);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
}

TEST_F(ModelDrawTest, ImageIsBoundOnlyWhenLoadedAndGoodOrWhenBadImagesAreAskedFor)
{
    enum ImageState
    {
        GOOD,
        BAD,
        NOT_LOADED
    };
    struct Case
    {
        const char* what;
        int type;
        ImageState state;
        unsigned options;
        bool textured;
    };
    const unsigned TEX = Model::DRAWOPT_TEXTURES;
    const unsigned BAD_TOO = Model::DRAWOPT_TEXTURES | Model::DRAWOPT_BADTEXTURES;
    const Case cases[] = {
        {"good image", 0, GOOD, TEX, true},
        {"placeholder image", 0, BAD, TEX, false},
        {"placeholder image asked for", 0, BAD, BAD_TOO, true},
        {"image not loaded", 0, NOT_LOADED, BAD_TOO, false},
        {"colour material", 1, GOOD, BAD_TOO, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ModelProbe model;
        addSquare(model, 1, 1, 7, 7);
        Model::Material* material = texturedMaterial(model);
        material->m_type = c.type;
        image.m_isBad = c.state == BAD;
        if (c.state == NOT_LOADED)
            material->m_textureData = NULL;
        squareGroup(model, 0, 0);
        glEnable(GL_TEXTURE_2D);  // an untextured group switches it off
        clear();
        model.draw(c.options, 0);
        EXPECT_PIXEL(2.5, 2.5, c.textured ? RED : WHITE);
        EXPECT_PIXEL(5.5, 5.5, c.textured ? YELLOW : WHITE);
    }
}

TEST_F(ModelDrawTest, WithoutMaterialsGroupsKeepTheCallersTexture)
{
    ModelProbe model;
    const int grouped = addSquare(model, 1, 1, 7, 7);
    squareGroup(model, grouped, -1);
    glBindTexture(GL_TEXTURE_2D, quadrantTexture());
    glEnable(GL_TEXTURE_2D);
    model.draw(Model::DRAWOPT_SMOOTH, 0);
    expectQuadrants("the caller's texture with the model's coordinates");
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(ModelDrawTest, UngroupedTrianglesAreDrawnUntextured)
{
    ModelProbe model;
    const int grouped = addSquare(model, 1, 1, 7, 4);
    addSquare(model, 1, 4, 7, 7);
    texturedMaterial(model);
    squareGroup(model, grouped, 0);
    model.draw(Model::DRAWOPT_TEXTURES, 0);
    EXPECT_PIXEL(2.5, 1.5, RED);
    EXPECT_PIXEL(2.5, 5.5, WHITE);
}

TEST_F(ModelDrawTest, ContextWithoutANameForTheMaterialDrawsItUntextured)
{
    ModelProbe model;
    addSquare(model, 1, 1, 7, 7);
    texturedMaterial(model);
    squareGroup(model, 0, 0);
    Model::TextureContext* context = model.getTextureContext(5);
    context->m_valid = true;  // loaded, but with no entry for material 0
    model.draw(Model::DRAWOPT_TEXTURES, 5);
    EXPECT_PIXEL(2.5, 2.5, WHITE);

    context->m_textures.assign(1, -1);  // an entry without a texture name
    clear();
    model.draw(Model::DRAWOPT_TEXTURES, 5);
    EXPECT_PIXEL(2.5, 2.5, WHITE);

    context->m_textures.assign(1, (int)model.m_materials[0]->m_glTexture);
    clear();
    model.draw(Model::DRAWOPT_TEXTURES, 5);
    expectQuadrants("the context's name");
}

// ---- normals --------------------------------------------------------------------------

TEST_F(ModelDrawTest, NormalSentFollowsTheSmoothOptionAndTheGroupsSmoothness)
{
    const float blend = 128 / 255.0f;  // between (0, 0, 1) and (0, 0.5, 0)
    const float blendLength = std::sqrt((1 - blend) * (1 - blend) + 0.25f * blend * blend);
    struct Case
    {
        const char* what;
        bool grouped;
        unsigned char smooth;
        unsigned options;
        float x, y, z;
    };
    const unsigned SMOOTH = Model::DRAWOPT_SMOOTH;
    const Case cases[] = {
        {"smoothed, renormalised", true, 255, SMOOTH, 0, 1, 0},
        {"smoothness 0 is flat", true, 0, SMOOTH, 0, 0, 1},
        {"flat without the option", true, 255, 0, 0, 0, 1},
        {"blended at 128", true, 128, SMOOTH, 0, 0.5f * blend / blendLength,
         (1 - blend) / blendLength},
        {"ungrouped smoothed, as stored", false, 0, SMOOTH, 0, 0.5f, 0},
        {"ungrouped flat", false, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ModelProbe model;
        appendVertex(model, 1, 1, 0);
        appendVertex(model, 7, 1, 0);
        appendVertex(model, 1, 7, 0);
        appendTriangle(model, 0, 1, 2);
        if (c.grouped)
            appendGroup(model, {0}, 180, c.smooth);
        model.calculateNormals();
        // A smoothed normal of another direction and length than the flat (0, 0, 1).
        const double stored[3] = {0.0, 0.5, 0.0};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                model.m_triangles[0]->m_smoothNormals[i][k] = stored[k];
        model.draw(c.options, 0);
        expectNormal(c.x, c.y, c.z);
    }
}

TEST_F(ModelDrawTest, ZeroAreaTriangleInASmoothedGroupGetsAFiniteNormal)
{
    ModelProbe model;
    appendVertex(model, 1, 1, 0);
    appendVertex(model, 4, 1, 0);
    appendVertex(model, 7, 1, 0);  // on the line through the other two
    appendTriangle(model, 0, 1, 2);
    appendGroup(model, {0}, 180, 255);
    model.draw(Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH, 0);
    float n[4];
    glGetFloatv(GL_CURRENT_NORMAL, n);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(n[k])) << "component " << k;
}

// ---- animation modes ------------------------------------------------------------------

// A square at [1, 3] x [1, 3] bound to a root joint at the origin, a square at
// [1, 3] x [5, 7] bound to no joint, both in one group, and a skeletal animation "slide"
// of 2 frames that moves the joint by (4, 0, 0) at frame 0.
struct SkinnedSquares
{
    ModelProbe model;

    SkinnedSquares()
    {
        appendJoint(model, -1, ZERO, ZERO);
        addSquare(model, 1, 1, 3, 3, 0);
        addSquare(model, 1, 5, 3, 7);
        appendGroup(model, {0, 1, 2, 3});
        appendSkelAnim(model, "slide", 2, 10.0);
        appendKeyframe(model, 0, 0, 0, false, 4, 0, 0);
        model.setupJoints();
    }

    void pose()
    {
        ASSERT_TRUE(model.setCurrentAnimation(Model::ANIMMODE_SKELETAL, 0u));
        ASSERT_TRUE(model.setCurrentAnimationTime(0.0));
    }
};

TEST_F(ModelDrawTest, SkeletalModeDrawsBoundVerticesWhereTheirJointTakesThem)
{
    SkinnedSquares rig;
    rig.pose();
    rig.model.draw(0, 0);
    EXPECT_PIXEL(2, 2, BLACK);
    EXPECT_PIXEL(6, 2, GREY);  // the skeletal pass sets grey without materials
    EXPECT_PIXEL(2, 6, GREY);  // unbound: in place

    clear();
    rig.model.drawLines();
    EXPECT_EQ(countLit(0.5, 0.5, 3.5, 3.5), 0);
    EXPECT_GT(countLit(4.5, 0.5, 7.5, 3.5), 0);
    EXPECT_EQ(countLit(6.25, 1.25, 6.75, 1.625), 0);  // lines only, no fill
}

TEST_F(ModelDrawTest, SkeletalModeTurnsBoundNormalsWithTheirJoint)
{
    // A quarter turn about y takes the joint-space normal (0, 0, 1) to (1, 0, 0).
    SkinnedSquares rig;
    groups(rig.model)[0]->m_triangleIndices = {0, 1};  // the unbound square ungrouped
    rig.model.m_triangles[2]->m_visible = false;
    rig.model.m_triangles[3]->m_visible = false;
    appendKeyframe(rig.model, 0, 0, 0, true, 0, PI / 2, 0);
    rig.pose();
    rig.model.draw(0, 0);
    expectNormal(1, 0, 0);
}

TEST_F(ModelDrawTest, SkeletalModeWithoutThatAnimationDrawsAndLogsNothing)
{
    SkinnedSquares rig;
    rig.pose();
    rig.model.m_currentAnim = 1;
    log_enable_error(true);
    testing::internal::CaptureStderr();
    rig.model.draw(0, 0);
    rig.model.drawLines();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(countLit(0, 0, SPAN, SPAN), 0);
}

TEST_F(ModelDrawTest, SkeletalModeDrawsNoPoints)
{
    SkinnedSquares rig;
    rig.pose();
    rig.model.drawPoints();
    EXPECT_EQ(countLit(0, 0, SPAN, SPAN), 0);
}

// A square at [1, 3] x [1, 3] in one group and a frame animation "hop" of 2 frames: frame 0
// in place, frame 1 moved by (4, 0, 0).
struct HoppingSquare
{
    ModelProbe model;

    HoppingSquare()
    {
        addSquare(model, 1, 1, 3, 3);
        appendGroup(model, {0, 1});
        appendFrameAnim(model, "hop", 2, 10.0);
        for (Model::FrameAnimVertex* v : *model.m_frameAnims[0]->m_frames[1])
            v->m_coord[0] += 4.0;
    }

    void show(unsigned frame)
    {
        ASSERT_TRUE(model.setCurrentAnimation(Model::ANIMMODE_FRAME, 0u));
        ASSERT_TRUE(model.setCurrentAnimationFrame(frame));
    }

    Model::FrameAnimVertexList& frame(unsigned f) { return *model.m_frameAnims[0]->m_frames[f]; }
};

TEST_F(ModelDrawTest, FrameModeDrawsTheCurrentFrame)
{
    HoppingSquare hop;
    hop.show(1);
    hop.model.draw(0, 0);
    EXPECT_PIXEL(2, 2, BLACK);
    EXPECT_PIXEL(6, 2, GREY);
    expectNormal(0, 0, 1);  // the frame's vertex normal

    clear();
    hop.model.drawLines();
    EXPECT_EQ(countLit(0.5, 0.5, 3.5, 3.5), 0);
    EXPECT_GT(countLit(4.5, 0.5, 7.5, 3.5), 0);

    clear();
    hop.model.drawPoints();
    EXPECT_PIXEL(5, 1, WHITE);
    EXPECT_PIXEL(1, 1, BLACK);
}

TEST_F(ModelDrawTest, FrameModeWithoutThatFrameLogsAndDrawsNothing)
{
    struct Case
    {
        const char* what;
        unsigned frame;
        bool emptyList;
    };
    const Case cases[] = {{"frame past the last", 2, false}, {"empty frame list", 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HoppingSquare hop;
        hop.show(0);
        hop.model.m_currentFrame = c.frame;
        if (c.emptyList)
        {
            for (Model::FrameAnimVertex* v : hop.frame(1))
                v->release();
            hop.frame(1).clear();
        }
        clear();
        glEnable(GL_TEXTURE_2D);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        log_enable_error(true);
        testing::internal::CaptureStderr();
        hop.model.draw(0, 0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLint mode[2];
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], GL_FILL);
        hop.model.drawLines();
        hop.model.drawPoints();  // silent
        const std::string message = "error:   No frame, (or no vertices) for this animation frame.\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message + message);
        EXPECT_EQ(countLit(0, 0, SPAN, SPAN), 0);
    }
}

TEST_F(ModelDrawTest, ShortFrameListLeavesUnlistedVerticesInTheirBasePosition)
{
    // Frame 1 lists the two bottom corners only, moved up by 4; the top corners stay.
    HoppingSquare hop;
    Model::FrameAnimVertexList& frame = hop.frame(1);
    for (size_t v = 2; v < frame.size(); ++v)
        frame[v]->release();
    frame.resize(2);
    for (Model::FrameAnimVertex* v : frame)
    {
        v->m_coord[0] -= 4.0;
        v->m_coord[1] += 4.0;
    }
    hop.show(1);
    // The square is now turned over: its bottom corners at y = 5, its top corners at y = 3.
    hop.model.draw(0, 0);
    EXPECT_PIXEL(2, 4, GREY);
    EXPECT_PIXEL(2, 2, BLACK);
    EXPECT_PIXEL(2, 6, BLACK);

    clear();
    hop.model.drawPoints();
    EXPECT_PIXEL(1, 5, WHITE);  // listed, moved
    EXPECT_PIXEL(1, 3, WHITE);  // unlisted, in place
    EXPECT_PIXEL(1, 1, BLACK);

    clear();
    hop.model.drawLines();
    EXPECT_GT(countLit(0.5, 2.5, 3.5, 5.5), 0);
    EXPECT_EQ(countLit(0, 0, SPAN, 2.5), 0);
}

TEST_F(ModelDrawTest, FrameRelativeModeDrawsNothing)
{
    HoppingSquare hop;
    hop.model.m_animationMode = Model::ANIMMODE_FRAMERELATIVE;
    hop.model.draw(0, 0);
    hop.model.drawLines();
    hop.model.drawPoints();
    EXPECT_EQ(countLit(0, 0, SPAN, SPAN), 0);
}

// ---- lines and points -----------------------------------------------------------------

TEST_F(ModelDrawTest, LinesAreWhiteAndRedForSelectedTrianglesAndSkipHiddenOnes)
{
    ModelProbe model;
    addSquare(model, 1, 1, 3, 7);
    const int selected = addSquare(model, 5, 1, 7, 3);
    const int hidden = addSquare(model, 5, 5, 7, 7);
    setSquare(model, selected, select);
    setSquare(model, hidden, hide);
    glColor3f(0, 0, 1);
    model.drawLines();
    EXPECT_GT(countPixels(0.5, 0.5, 3.5, 7.5, WHITE), 0);
    EXPECT_EQ(countPixels(0.5, 0.5, 3.5, 7.5, RED), 0);
    EXPECT_GT(countPixels(4.5, 0.5, 7.5, 3.5, RED), 0);
    EXPECT_EQ(countPixels(4.5, 0.5, 7.5, 3.5, WHITE), 0);
    EXPECT_EQ(countLit(4.5, 4.5, 7.5, 7.5), 0);
}

TEST_F(ModelDrawTest, PointsShowVisibleVerticesBySelection)
{
    ModelProbe model;
    appendVertex(model, 2.0625, 2.0625, 0);
    appendVertex(model, 4.0625, 4.0625, 0);
    appendVertex(model, 6.0625, 6.0625, 0);
    model.m_vertices[1]->m_selected = true;
    model.m_vertices[2]->m_visible = false;
    model.drawPoints();
    EXPECT_EQ(countPixels(1, 1, 3, 3, WHITE), 9);  // 3 pixels wide
    EXPECT_EQ(countPixels(3, 3, 5, 5, RED), 16);   // 4 pixels wide
    EXPECT_EQ(countLit(5, 5, 7, 7), 0);
    float size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 4.0f);
}

// ---- joints ---------------------------------------------------------------------------

// A root joint at (1, 4) and a child 5 units to its right, at (6, 4); coordinates sit on
// pixel centres. Joint drawing is in lines unless a test asks for bones.
struct TwoJoints
{
    ModelProbe model;

    TwoJoints()
    {
        const double root[3] = {1.0625, 4.0625, 0.0};
        const double right[3] = {5.0, 0.0, 0.0};
        appendJoint(model, -1, ZERO, root);
        appendJoint(model, 0, ZERO, right);
        appendSkelAnim(model, "still", 2, 10.0);
        model.setupJoints();
        model.m_drawJoints = Model::JOINTMODE_LINES;
    }
};

TEST_F(ModelDrawTest, JointLinesRunFromParentToChildWithAPointAtEveryJoint)
{
    TwoJoints rig;
    rig.model.drawJoints();
    EXPECT_PIXEL(3.5625, 4.0625, BLUE);
    EXPECT_PIXEL(1.0625, 4.0625, BLUE);
    EXPECT_PIXEL(6.0625, 4.0625, BLUE);
    EXPECT_EQ(countLit(0, 0, SPAN, 3.5), 0);
    float size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 3.0f);

    rig.model.m_joints[1]->m_selected = true;
    clear();
    rig.model.drawJoints();
    EXPECT_PIXEL(6.0625, 4.0625, MAGENTA);
    EXPECT_PIXEL(3.5625, 4.0625, BLUE);  // a line is coloured by the joints above it

    rig.model.m_joints[0]->m_visible = false;
    clear();
    rig.model.drawJoints();
    EXPECT_PIXEL(3.5625, 4.0625, BLACK);
    EXPECT_PIXEL(1.0625, 4.0625, BLACK);
    EXPECT_PIXEL(6.0625, 4.0625, MAGENTA);
}

TEST_F(ModelDrawTest, BonesAddAPyramidAroundEachLine)
{
    TwoJoints rig;
    rig.model.drawJoints();
    const int lines = countLit(0, 0, SPAN, SPAN);
    EXPECT_EQ(countLit(0, 4.5, SPAN, SPAN), 0);

    rig.model.m_drawJoints = Model::JOINTMODE_BONES;
    clear();
    rig.model.drawJoints();
    EXPECT_GT(countLit(0, 0, SPAN, SPAN), lines);
    // The base of the pyramid: half a unit from the root, 0.35 units to either side.
    EXPECT_GT(countLit(1.3, 4.3, 1.8, 4.6), 0);
    EXPECT_GT(countLit(1.3, 3.5, 1.8, 3.8), 0);
    EXPECT_EQ(countLit(0, 4.7, SPAN, SPAN), 0);
}

TEST_F(ModelDrawTest, SkeletalJointsShowKeyframesAndSelectedAncestors)
{
    TwoJoints rig;
    appendKeyframe(rig.model, 0, 1, 1, true, 0, 0, 0);
    ASSERT_TRUE(rig.model.setCurrentAnimation(Model::ANIMMODE_SKELETAL, 0u));
    ASSERT_TRUE(rig.model.setCurrentAnimationFrame(1));
    rig.model.m_joints[0]->m_selected = true;
    rig.model.drawJoints();
    EXPECT_PIXEL(6.0625, 4.0625, GREEN);
    EXPECT_PIXEL(1.0625, 4.0625, MAGENTA);
    EXPECT_PIXEL(3.5625, 4.0625, MAGENTA);

    rig.model.setCurrentAnimationFrame(0);  // no keyframe there
    clear();
    rig.model.drawJoints();
    EXPECT_PIXEL(6.0625, 4.0625, BLUE);
}

TEST_F(ModelDrawTest, JointsAreNotDrawnWhenSwitchedOffOrInFrameMode)
{
    TwoJoints off;
    off.model.m_drawJoints = Model::JOINTMODE_NONE;
    off.model.drawJoints();
    EXPECT_EQ(countLit(0, 0, SPAN, SPAN), 0);

    TwoJoints frame;
    appendFrameAnim(frame.model, "f", 1, 10.0);
    ASSERT_TRUE(frame.model.setCurrentAnimation(Model::ANIMMODE_FRAME, 0u));
    frame.model.drawJoints();
    EXPECT_EQ(countLit(0, 0, SPAN, SPAN), 0);
}

// ---- display lists --------------------------------------------------------------------

TEST_F(ModelDrawTest, DrawCompiledIntoADisplayListDrawsWhenCalled)
{
    ModelProbe model;
    addSquare(model, 1, 1, 7, 7);
    texturedMaterial(model);
    squareGroup(model, 0, 0);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    model.draw(Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH, 0);
    glEndList();
    EXPECT_EQ(countLit(0, 0, SPAN, SPAN), 0);

    glCallList(list);
    expectQuadrants("list called");
    glDeleteLists(list, 1);
}

// ---- images loaded for a drawing context ------------------------------------------------

// Draws with the texture manager's PNG filter: a square at [1, 7] x [1, 7] in one group
// whose material names an RGBA PNG file of the four quadrant colours.
class LoadedTextureDrawTest : public ModelDrawTest
{
protected:
    void SetUp() override
    {
        ModelDrawTest::SetUp();
        ASSERT_TRUE(texture_fixture::startAllegro());
        TextureManager::getInstance()->registerTextureFilter(new AglTexTextureFilter());
        ASSERT_TRUE(writeQuadrantPng(dir.path("quadrants.png")));
    }

    // An 8 x 8 picture of 4 x 4 blocks, so that linear filtering keeps each block's colour
    // inside it: blue and yellow along the top, red and green along the bottom.
    static bool writeQuadrantPng(const std::string& path)
    {
        const unsigned char colours[4][4] = {
            {0, 0, 255, 255}, {255, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}};
        std::vector<unsigned char> pixels;
        for (int row = 0; row < 8; ++row)  // top row first
            for (int column = 0; column < 8; ++column)
            {
                const unsigned char* c = colours[(row / 4) * 2 + column / 4];
                pixels.insert(pixels.end(), c, c + 4);
            }
        return texture_fixture::writePng(path, 8, 8, texture_fixture::PNG_RGBA, pixels);
    }

    // A new model of the square with a textured material reading `file`.
    ModelProbe* newModel(const std::string& file)
    {
        ModelProbe* model = new ModelProbe();
        addSquare(*model, 1, 1, 7, 7);
        Model::Material* material = addMaterial(*model);
        material->m_type = 0;
        material->m_filename = file;
        squareGroup(*model, 0, 0);
        return model;
    }

    texture_fixture::ManagerReset reset;
    texture_fixture::TempDir dir;
};

const unsigned DRAW_3 = Model::DRAWOPT_TEXTURES | Model::DRAWOPT_SMOOTH;

TEST_F(LoadedTextureDrawTest, FirstDrawInAContextLoadsTheImageAndLaterDrawsBindIt)
{
    ModelProbe* model = newModel(dir.path("quadrants.png"));
    const int held = Model::s_glTextures;
    model->draw(DRAW_3, 1);
    expectQuadrants("first draw");
    const Model::TextureContext* context = model->getTextureContext(1);
    ASSERT_TRUE(context->m_valid);
    ASSERT_EQ(context->m_textures.size(), 1u);
    const int name = context->m_textures[0];
    EXPECT_EQ(Model::s_glTextures, held + 1);

    clear();
    model->draw(DRAW_3, 1);
    expectQuadrants("second draw");
    EXPECT_EQ(Model::s_glTextures, held + 1);  // nothing loaded again
    EXPECT_EQ(model->getTextureContext(1)->m_textures[0], name);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), name);
    delete model;
    EXPECT_EQ(Model::s_glTextures, held);
}

TEST_F(LoadedTextureDrawTest, ListCompiledAtTheFirstDrawKeepsItsTextureAfterTheModelIsGone)
{
    ModelProbe* model = newModel(dir.path("quadrants.png"));
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    model->draw(DRAW_3, 1);
    glEndList();
    EXPECT_EQ(countLit(0, 0, SPAN, SPAN), 0);

    glCallList(list);
    expectQuadrants("list called");

    // Drawn directly without a context, as the fading puck is: the material's name, which
    // the list's call has filled.
    clear();
    model->draw(DRAW_3, 0);
    expectQuadrants("drawn directly with context 0");

    delete model;
    clear();
    glCallList(list);
    expectQuadrants("list called after the model was deleted");
    glDeleteLists(list, 1);
}

TEST_F(LoadedTextureDrawTest, MissingImageFileDrawsThePlaceholderOnlyWhenAskedFor)
{
    ModelProbe* model = newModel(dir.path("missing.png"));
    model->draw(DRAW_3, 1);
    EXPECT_PIXEL(4, 4, WHITE);

    clear();
    model->draw(DRAW_3 | Model::DRAWOPT_BADTEXTURES, 1);
    // The red placeholder with its black cross. Its bottom right corner is red all round;
    // the cross's centre cell, at row 4 and column 3 of 8 from the bottom, stays dark under
    // linear filtering.
    EXPECT_PIXEL(6.25, 1.75, RED);
    const Rgb cross = pixel(3.625, 4.375);
    EXPECT_LT(cross.r, 64);
    EXPECT_EQ(cross.g, 0);
    EXPECT_EQ(cross.b, 0);
    delete model;
}
}  // namespace
