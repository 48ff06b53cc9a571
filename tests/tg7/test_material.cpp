/*
 * Applies tg7::Material objects and checks the OpenGL state they leave: texture bindings and
 * enables per unit, material colours, the current shader program, display lists, and the matrices
 * and attributes saved around a draw. Helpers read that state back without disturbing the active
 * unit, and the fixture creates and owns the textures and materials. What apply() does can depend
 * on the material applied before it, because multitexturing and shader use are remembered across
 * materials; several tests therefore apply two or more in a set order. Some tests null an OpenGL
 * entry point to check the fallback without unit selection.
 */
#include "tg7/src/material.h"

#include "tests/common/headless_gl.h"
#include "tg7/src/color.h"
#include "tg7/src/matprocessor.h"
#include "tg7/src/shader.h"
#include "tg7/src/texture.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using Floats = std::array<float, 4>;

float const GREY[4] = {0.2f, 0.2f, 0.2f, 1};
float const RED[4] = {1, 0, 0, 1};
float const GREEN[4] = {0, 1, 0, 1};
float const BLUE[4] = {0, 0, 1, 1};
float const BLACK[4] = {0, 0, 0, 1};

// What one texture unit holds: its three enable flags and the name bound to its 2-D target.
struct Unit {
    bool enabled_1d;
    bool enabled_2d;
    bool enabled_3d;
    GLuint bound_2d;
};

GLenum active_unit()
{
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    return GLenum(unit);
}

// The texturing state of unit i, read without changing the active unit.
Unit unit_state(int i)
{
    // The queries below report on the active unit, so it has to be switched. It is put back
    // because several tests check which unit apply() left active.
    GLenum const active = active_unit();
    glActiveTexture(GL_TEXTURE0 + GLenum(i));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    Unit const u{glIsEnabled(GL_TEXTURE_1D) == GL_TRUE, glIsEnabled(GL_TEXTURE_2D) == GL_TRUE,
                 glIsEnabled(GL_TEXTURE_3D) == GL_TRUE, GLuint(bound)};
    glActiveTexture(active);
    return u;
}

// Enables 1-D, 2-D and 3-D texturing on every unit, so disabling can be seen.
void enable_all_units(int units)
{
    for (int i = 0; i < units; ++i) {
        glActiveTexture(GL_TEXTURE0 + GLenum(i));
        glEnable(GL_TEXTURE_1D);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_3D);
    }
    // Callers start from unit 0 active with everything enabled.
    glActiveTexture(GL_TEXTURE0);
}

Floats gl_material(GLenum face, GLenum pname)
{
    Floats value{};
    glGetMaterialfv(face, pname, value.data());
    return value;
}

// Looks only at list names 1 to 255. Tests compare the result with a count taken earlier, so lists
// that already existed do not matter.
int count_display_lists()
{
    int count = 0;
    for (GLuint list = 1; list < 256; ++list)
        count += glIsList(list) == GL_TRUE;
    return count;
}

// Keeps the flag of each process() call in order, so a test can check both how often and with
// which value it was called.
class RecordingProcessor : public tg7::MatProcessor {
public:
    void process(bool drawing) override { calls.push_back(drawing); }
    std::vector<bool> calls;
};

// Nulls one GLEW entry point while it lives, as on an OpenGL that lacks the function.
template <class Proc>
class MissingEntryPoint {
public:
    // GLEW calls go through global function pointers, so nulling one through the reference affects
    // the library as well as the test. The parameter hides the member of the same name, but both
    // refer to the same pointer, and saved takes its value before the body clears it.
    explicit MissingEntryPoint(Proc& entry) : entry(entry), saved(entry) { entry = nullptr; }
    // Runs at the end of the enclosing block, however it is left, so later code can call the
    // function again.
    ~MissingEntryPoint() { entry = saved; }
    // Not copyable, so exactly one object puts the pointer back.
    MissingEntryPoint(MissingEntryPoint const&) = delete;
    MissingEntryPoint& operator=(MissingEntryPoint const&) = delete;

private:
    Proc& entry;
    Proc const saved;
};

class MaterialTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        units = tg7::Texture::get_max_texture_units();
        // Clears the library-wide multitexture and shader flags other tests may have left.
        plain(nullptr)->apply();
        // apply() alone is not enough here: a material without a program leaves a program alone
        // that was made current outside any material.
        glUseProgram(0);
        // Later glGetError() checks should report only what their own test caused.
        clear_gl_errors();
    }

    // A 1x1 texture adopted by the library.
    tg7::Texture* texture()
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        unsigned char const texel[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // Unbinds the new texture, so a binding found later comes from apply() and not from its
        // creation.
        glBindTexture(GL_TEXTURE_2D, 0);
        // The vector owns the wrapper until the fixture ends. Growth moves the unique_ptr but not
        // the texture, so the returned raw pointer stays valid.
        textures.push_back(std::make_unique<tg7::Texture2D>(name));
        return textures.back().get();
    }

    // Makes a material with one slot, which may be null for no texture. The fixture owns it, and
    // the pointer is valid until materials is cleared.
    tg7::Material* plain(tg7::Texture* tex, float const* diffuse = RED)
    {
        materials.push_back(
            std::make_unique<tg7::Material>(tex, GREY, diffuse, BLACK, BLACK, 10.0f, nullptr));
        return materials.back().get();
    }

    // Like plain(), but with one slot per vector entry; slot i is meant for texture unit i, and
    // entries may be null.
    tg7::Material* multi(std::vector<tg7::Texture*> const& slots)
    {
        materials.push_back(
            std::make_unique<tg7::Material>(slots, GREY, RED, BLACK, BLACK, 10.0f, nullptr));
        return materials.back().get();
    }

    int units = 1;
    // Declared before materials so that it is destroyed after them: the materials hold raw
    // pointers to these textures.
    std::vector<std::unique_ptr<tg7::Texture>> textures;
    std::vector<std::unique_ptr<tg7::Material>> materials;
};

}  // namespace

TEST_F(MaterialTest, ConstructorsKeepAtLeastOneSlot)
{
    // An empty vector still yields one slot, holding null, so slot 0 exists in any case.
    tg7::Material const from_vector({}, GREY, RED, BLACK, BLACK, 5.0f, nullptr);
    EXPECT_EQ(from_vector.texture_count(), 1u);
    EXPECT_EQ(from_vector.get_texture(), nullptr);
    EXPECT_EQ(from_vector.get_name(), "Untitled");

    // Colours given without alpha get alpha 1, while an explicit alpha of 0, as in the emissive
    // colour, is kept.
    tg7::Material const from_colours(nullptr, tg7::Color(0.1f, 0.2f, 0.3f), tg7::Color(1, 0, 0),
                                     tg7::Color(0, 0, 0), tg7::Color(0, 0, 0, 0), 85.0f, nullptr);
    EXPECT_EQ(Floats({from_colours.get_ambience()[0], from_colours.get_ambience()[1],
                      from_colours.get_ambience()[2], from_colours.get_ambience()[3]}),
              (Floats{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(from_colours.get_emissive()[3], 0.0f);
    EXPECT_EQ(from_colours.get_shininess(), 85.0f);
}

TEST_F(MaterialTest, SlotIndexOutsideTheSlotsIsRefused)
{
    tg7::Texture* const a = texture();
    tg7::Material* const m = multi({a, nullptr});
    // With two slots the valid indices are 0 and 1. Writing to slot 2 throws, but reading it
    // returns null, the same answer as for the empty slot 1.
    EXPECT_THROW(m->set_texture(2, a), tg7::Material::exInvalidIndex);
    EXPECT_EQ(m->get_texture(2), nullptr);
    EXPECT_EQ(m->get_texture(1), nullptr);
    m->set_texture(1, a);
    EXPECT_EQ(m->get_texture(1), a);
}

TEST_F(MaterialTest, NullSlotDisablesTexturingAndSendsColoursToBothFaces)
{
    // Switched on first, so that finding it off afterwards is the work of apply().
    glEnable(GL_TEXTURE_2D);
    plain(nullptr, GREEN)->apply();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(gl_material(GL_FRONT, GL_DIFFUSE), (Floats{0, 1, 0, 1}));
    EXPECT_EQ(gl_material(GL_BACK, GL_DIFFUSE), (Floats{0, 1, 0, 1}));
    EXPECT_EQ(gl_material(GL_BACK, GL_AMBIENT), (Floats{0.2f, 0.2f, 0.2f, 1}));
    GLfloat shininess = 0;
    glGetMaterialfv(GL_BACK, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 10.0f);
}

TEST_F(MaterialTest, AmbientAndDiffuseTogetherSendTheDiffuseColourAsBoth)
{
    tg7::Material* const m = plain(nullptr);
    // With the last argument true the blue ambient colour is not sent; green, the diffuse colour,
    // serves as both.
    m->set_all(BLUE, GREEN, BLACK, BLACK, 1.0f, true);
    m->apply();
    EXPECT_EQ(gl_material(GL_FRONT, GL_AMBIENT), (Floats{0, 1, 0, 1}));
    EXPECT_EQ(gl_material(GL_FRONT, GL_DIFFUSE), (Floats{0, 1, 0, 1}));

    // Setting the ambient colour by itself also ends the joint mode, so blue now reaches OpenGL.
    m->set_ambience(BLUE); // back to separate colours
    m->apply();
    EXPECT_EQ(gl_material(GL_FRONT, GL_AMBIENT), (Floats{0, 0, 1, 1}));
}

TEST_F(MaterialTest, MultiTextureThenSingleTextureSwitchesUpperUnitsOff)
{
    ASSERT_GE(units, 2);
    tg7::Texture* const a = texture();
    tg7::Texture* const b = texture();
    multi({a, b})->apply();
    EXPECT_EQ(unit_state(0).bound_2d, a->get());
    EXPECT_EQ(unit_state(1).bound_2d, b->get());
    EXPECT_TRUE(unit_state(1).enabled_2d);
    EXPECT_EQ(active_unit(), GLenum(GL_TEXTURE1)); // left at the last slot's unit

    // Two slots would leave little to switch off. Enabling every target on every unit lets the
    // loop below see that 1-D and 3-D texturing are turned off too, and on all upper units. It
    // also makes unit 0 active, so the return from unit 1 is left to a later test.
    enable_all_units(units);
    tg7::Texture* const c = texture();
    plain(c)->apply();
    EXPECT_EQ(active_unit(), GLenum(GL_TEXTURE0));
    EXPECT_EQ(unit_state(0).bound_2d, c->get());
    EXPECT_TRUE(unit_state(0).enabled_2d);
    for (int i = 1; i < units; ++i) {
        SCOPED_TRACE(i);
        Unit const u = unit_state(i);
        EXPECT_FALSE(u.enabled_1d || u.enabled_2d || u.enabled_3d);
    }
}

TEST_F(MaterialTest, NullSecondSlotDisablesItsUnitAndStaysActive)
{
    ASSERT_GE(units, 2);
    tg7::Texture* const a = texture();
    enable_all_units(units);
    // A null slot after the first still counts: its unit is selected and its texturing switched
    // off, and that unit remains the active one.
    multi({a, nullptr})->apply();
    EXPECT_EQ(unit_state(0).bound_2d, a->get());
    EXPECT_FALSE(unit_state(1).enabled_2d);
    EXPECT_EQ(active_unit(), GLenum(GL_TEXTURE1));
}

TEST_F(MaterialTest, EmptyFirstSlotBindsNothing)
{
    ASSERT_GE(units, 2);
    tg7::Texture* const b = texture();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // A null first slot ends the texture setup. Unit 0 is disabled and the second slot is not
    // looked at, so b is not bound to unit 1.
    multi({nullptr, b})->apply();
    EXPECT_FALSE(unit_state(0).enabled_2d);
    EXPECT_NE(unit_state(1).bound_2d, b->get());
    EXPECT_EQ(active_unit(), GLenum(GL_TEXTURE0));
}

TEST_F(MaterialTest, EmptyFirstSlotAfterMultiTextureSwitchesUpperUnitsOffOnUnitZero)
{
    ASSERT_GE(units, 2);
    tg7::Texture* const a = texture();
    tg7::Texture* const b = texture();
    multi({a, b})->apply();
    // The test needs this starting point: only from unit 1 can it show that the next apply() goes
    // back to unit 0 before disabling texturing there.
    ASSERT_EQ(active_unit(), GLenum(GL_TEXTURE1));

    plain(nullptr)->apply();
    EXPECT_EQ(active_unit(), GLenum(GL_TEXTURE0));
    EXPECT_FALSE(unit_state(0).enabled_2d);
    EXPECT_FALSE(unit_state(1).enabled_2d);
}

TEST_F(MaterialTest, SlotsBeyondTheTextureUnitsAreLeftOut)
{
    std::vector<tg7::Texture*> slots;
    // Two slots more than there are units. With 8 units that makes 10 slots, of which slots 0 to 7
    // are used, and unit 7 ends up active.
    for (int i = 0; i < units + 2; ++i)
        slots.push_back(texture());
    // Drops errors from creating the textures, so the check after apply() concerns apply() alone.
    clear_gl_errors();
    multi(slots)->apply();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(active_unit(), GL_TEXTURE0 + GLenum(units) - 1);
    EXPECT_EQ(unit_state(units - 1).bound_2d, slots[std::size_t(units) - 1]->get());
}

TEST_F(MaterialTest, WithoutUnitSelectionOnlyTheFirstSlotIsBound)
{
    tg7::Texture* const a = texture();
    tg7::Texture* const b = texture();
    {
        // The block must end before the checks, because unit_state() itself calls glActiveTexture.
        // Inside it, apply() can reach only the unit that is already active.
        MissingEntryPoint<PFNGLACTIVETEXTUREPROC> const missing(__glewActiveTexture);
        multi({a, b})->apply();
    }
    EXPECT_EQ(active_unit(), GLenum(GL_TEXTURE0));
    EXPECT_EQ(unit_state(0).bound_2d, a->get());
}

TEST_F(MaterialTest, ShaderProgramStaysCurrentUntilAMaterialWithoutOneFollows)
{
    tg7::ShaderProgram program(
        new tg7::Shader(GL_VERTEX_SHADER, std::vector<std::string>{
                                              "void main() { gl_Position = ftransform(); }\n"}),
        new tg7::Shader(GL_FRAGMENT_SHADER, std::vector<std::string>{
                                                "void main() { gl_FragColor = vec4(1.0); }\n"}));
    program.compile();
    program.link();
    tg7::Material* const with = plain(nullptr);
    with->set_shader_program(&program);
    with->apply();
    EXPECT_EQ(tg7::ShaderProgram::get_active(), GLint(program.get()));

    // The program came from a material, so the next material without one takes it out of use.
    plain(nullptr)->apply();
    EXPECT_EQ(tg7::ShaderProgram::get_active(), 0);

    program.use(); // a program made current outside any material stays
    plain(nullptr)->apply();
    EXPECT_EQ(tg7::ShaderProgram::get_active(), GLint(program.get()));
    tg7::ShaderProgram::restore_ff();
}

TEST_F(MaterialTest, CombinedListIsKeptOnceAndRecompiledOnColourChange)
{
    int const before = count_display_lists();
    {
        tg7::Material* const m = plain(nullptr, RED);
        m->use_list(true);
        // Asking for the list again must not add a second one.
        m->use_list(true);
        EXPECT_EQ(count_display_lists(), before + 1);

        m->apply();
        EXPECT_EQ(gl_material(GL_FRONT, GL_DIFFUSE), (Floats{1, 0, 0, 1}));
        // The list is compiled anew at once, yet the count stays the same, so the old list does
        // not linger beside the new one.
        m->set_diffuse(BLUE);
        EXPECT_EQ(count_display_lists(), before + 1);
        // Puts green into OpenGL in between, so the blue found afterwards can only come from
        // replaying m's list.
        plain(nullptr, GREEN)->apply();
        m->apply();
        EXPECT_EQ(gl_material(GL_FRONT, GL_DIFFUSE), (Floats{0, 0, 1, 1}));

        m->use_list(false);
        EXPECT_EQ(count_display_lists(), before);
        // The first flag is for the texture list, the second for the colour list. A false flag
        // does not drop a list made earlier, so after both calls there are two.
        m->use_list_separate(true, false);
        m->use_list_separate(false, true);
        EXPECT_EQ(count_display_lists(), before + 2);
        // Destroying the material must free both lists; m is not used after this.
        materials.clear();
    }
    EXPECT_EQ(count_display_lists(), before);
}

TEST_F(MaterialTest, ColourListLeavesTexturesToBeBoundDirectly)
{
    tg7::Texture* const a = texture();
    tg7::Texture* const b = texture();
    tg7::Material* const m = plain(a, GREEN);
    m->use_list_separate(false, true);
    m->set_texture(b); // no texture list: nothing to recompile, the next bind sees it
    // Leaves red and no texturing behind, so the green colour and texture b must both come from
    // the next apply().
    plain(nullptr, RED)->apply();
    m->apply();
    EXPECT_EQ(unit_state(0).bound_2d, b->get());
    EXPECT_EQ(gl_material(GL_FRONT, GL_DIFFUSE), (Floats{0, 1, 0, 1}));
}

TEST_F(MaterialTest, ProcessorHooksAreCalledWithTheirFlag)
{
    RecordingProcessor processor;
    tg7::Material* const m = plain(nullptr);
    m->draw_proc();
    m->processing(); // no processor: nothing
    m->set_proc(&processor);
    EXPECT_EQ(m->get_proc(), &processor);
    // draw_proc() passes true and processing() passes false. The two calls made before the
    // processor was attached leave no trace.
    m->draw_proc();
    m->processing();
    EXPECT_EQ(processor.calls, (std::vector<bool>{true, false}));
}

TEST_F(MaterialTest, PreserveAndRestoreCoverTheMaskedTextureMatricesAndAttributes)
{
    ASSERT_GE(units, 4);
    RecordingProcessor processor;
    // Bits 0 and 2 select texture units 0 and 2; units 1 and 3 act as the control group.
    processor.tex_unit_mask = 0b101;
    processor.attrib_mask = GL_LIGHTING_BIT;
    tg7::Material* const m = plain(nullptr);
    m->set_proc(&processor);

    // The texture matrix belongs to the active unit, so each unit is selected in turn. Matrix mode
    // and active unit are put back afterwards.
    auto translate_all = [this](float x) {
        glMatrixMode(GL_TEXTURE);
        for (int i = 0; i < 4; ++i) {
            glActiveTexture(GL_TEXTURE0 + GLenum(i));
            glLoadIdentity();
            glTranslatef(x, 0, 0);
        }
        glMatrixMode(GL_MODELVIEW);
        glActiveTexture(GL_TEXTURE0);
    };
    auto texture_x = [](int i) {
        GLenum const active = active_unit();
        glActiveTexture(GL_TEXTURE0 + GLenum(i));
        GLfloat matrix[16] = {};
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        glActiveTexture(active);
        // OpenGL matrices are stored column by column, so element 12 is the x translation.
        return matrix[12];
    };

    translate_all(1);
    glShadeModel(GL_SMOOTH);
    GLint depth_before = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_before);
    m->pre_draw_preserve();
    EXPECT_EQ(active_unit(), GLenum(GL_TEXTURE0));
    // Overwrites all four matrices after the save. Units 0 and 2 must then return to 1, while 1
    // and 3 keep 2. The shade model belongs to GL_LIGHTING_BIT and must return to GL_SMOOTH.
    translate_all(2);
    glShadeModel(GL_FLAT);
    m->post_draw_restore();

    GLint depth_after = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_after);
    // Equal depth means that the attribute push was matched by one pop.
    EXPECT_EQ(depth_after, depth_before);
    EXPECT_EQ(texture_x(0), 1);
    EXPECT_EQ(texture_x(1), 2);
    EXPECT_EQ(texture_x(2), 1);
    EXPECT_EQ(texture_x(3), 2);
    GLint shade_model = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade_model);
    EXPECT_EQ(shade_model, GL_SMOOTH);
    GLint matrix_mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrix_mode);
    EXPECT_EQ(matrix_mode, GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Without unit selection only unit 0's texture matrix can be saved; the
// attribute stack stays balanced all the same.
TEST_F(MaterialTest, WithoutUnitSelectionOnlyUnitZerosTextureMatrixIsSaved)
{
    RecordingProcessor processor;
    processor.tex_unit_mask = 0b101;
    processor.attrib_mask = GL_LIGHTING_BIT;
    tg7::Material* const m = plain(nullptr);
    m->set_proc(&processor);
    // The matrix is prepared while glActiveTexture is still available.
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    GLint depth_before = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_before);
    {
        // The mask still asks for unit 2, which cannot be selected now. Save and restore must
        // leave it out alike, or a stack would end up unbalanced.
        MissingEntryPoint<PFNGLACTIVETEXTUREPROC> const missing(__glewActiveTexture);
        m->pre_draw_preserve();
        glMatrixMode(GL_TEXTURE);
        glTranslatef(3, 0, 0);
        glMatrixMode(GL_MODELVIEW);
        m->post_draw_restore();
    }
    GLint depth_after = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth_after);
    EXPECT_EQ(depth_after, depth_before);
    GLfloat matrix[16] = {};
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // The translation by 3 is gone, so unit 0's matrix was saved and restored.
    EXPECT_EQ(matrix[12], 0.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A compiled list is replaced only when a slot gets another texture. With the
// library's texturing switched off a recompiled list would bind nothing, so the
// texture bound by the next apply() shows which list it replayed.
TEST_F(MaterialTest, SlotChangeRecompilesTheListsOnlyForAnotherTexture)
{
    tg7::Texture* const a = texture();
    tg7::Texture* const b = texture();
    // Runs once with the combined list and once with the separate texture list, since both must
    // follow the same rule.
    for (bool combined : {true, false}) {
        SCOPED_TRACE(combined ? "combined list" : "texture list");
        tg7::Material* const m = plain(a);
        if (combined)
            m->use_list(true);
        else
            m->use_list_separate(true, false);

        tg7::Texture::enable(false);
        // The same texture again: the old list must survive. Had it been compiled here, with
        // texturing off, the next apply() would leave texture 0 bound instead of a.
        m->set_texture(0, a);
        tg7::Texture::enable(true);
        // Clears the binding, so that whatever is bound after apply() was bound by the replayed
        // list.
        glBindTexture(GL_TEXTURE_2D, 0);
        m->apply();
        EXPECT_EQ(unit_state(0).bound_2d, a->get());

        // Another texture, with texturing on again: the list must be replaced, and the replay
        // binds b.
        m->set_texture(b);
        glBindTexture(GL_TEXTURE_2D, 0);
        m->apply();
        EXPECT_EQ(unit_state(0).bound_2d, b->get());
    }
}
