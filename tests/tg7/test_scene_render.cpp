/*
 * Tests what a scene sends to OpenGL when it renders: light positions, materials and vertices.
 * Each material gets a red diffuse value of its own, and a recorder hooked into the materials
 * reads the colour in effect while polygons are drawn, so the sequence of values shows which
 * material was applied and when. Other tests read the OpenGL state after rendering, or capture the
 * output with a display list or feedback mode. The fixture starts from an identity modelview
 * matrix, so a rotation made in a test is the whole transformation.
 */
#include "tg7/src/scene.h"

#include "tg7/src/light.h"
#include "tg7/src/material.h"
#include "tg7/src/matprocessor.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/shader.h"
#include "tg7/src/texture.h"

#include "tests/common/headless_gl.h"
#include "tests/tg7/scene_builder.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using scene_builder::SmallScene;

float const STONE_RED = 0.1f;  // the red component tells the materials apart
float const GLASS_RED = 0.2f;
float const OWN_RED = 0.3f;
// This is also OpenGL's initial diffuse value, so a test must set another colour first to prove
// that the default material was really sent.
float const DEFAULT_DIFFUSE = 0.8f;
float const MARK_RED = 0.4f;

// Records the red diffuse component in effect each time a polygon is drawn with its material.
// With mark set it then overwrites that colour, so a polygon drawn without its material being
// applied again finds the mark.
class DiffuseRecorder : public tg7::MatProcessor {
public:
    // Calls with drawing false are ignored, so each polygon drawn adds one entry to seen.
    void process(bool drawing) override
    {
        if (!drawing)
            return;
        float colour[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
        seen.push_back(colour[0]);
        if (mark) {
            colour[0] = MARK_RED;
            // Goes straight to OpenGL, past the Material object, whose stored colour stays as it
            // was.
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
        }
    }
    std::vector<float> seen;
    bool mark = false;
};

void set_diffuse_red(tg7::Material& material, float red)
{
    float const colour[4] = {red, 0.5f, 0.5f, 1.0f};
    material.set_diffuse(colour);
}

// The face must be GL_FRONT or GL_BACK; glGetMaterialfv does not accept GL_FRONT_AND_BACK.
float diffuse_red(GLenum face)
{
    float colour[4];
    glGetMaterialfv(face, GL_DIFFUSE, colour);
    return colour[0];
}

// Only for state made of a single integer, since a name with several values would write past
// value.
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class SceneRenderTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        s = scene_builder::make_small_scene();
        set_diffuse_red(*s.stone, STONE_RED);
        set_diffuse_red(*s.glass, GLASS_RED);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The loader is static and would otherwise stay in place for later tests.
    void TearDown() override { tg7::Texture2D::set_texture_loader(nullptr); }

    // A material of the scene with its own colour, recorded by the recorder.
    tg7::Material* own_material()
    {
        auto own = scene_builder::make_material("own", {nullptr});
        set_diffuse_red(*own, OWN_RED);
        own->set_proc(&recorder);
        return scene_builder::give(*s.scene, std::move(own), &tg7::Scene::add_material);
    }

    void record_group_materials()
    {
        s.stone->set_proc(&recorder);
        s.glass->set_proc(&recorder);
    }

    SmallScene s;
    DiffuseRecorder recorder;
};

TEST_F(SceneRenderTest, LightsGetTheirPositionAndSpotDirectionThroughTheModelView)
{
    float const position[4] = {1, 0, 0, 1};
    float const direction[3] = {1, 0, 0};
    float const diffuse[4] = {0.5f, 0.5f, 0.5f, 1};
    s.sun->set_position(position);
    s.sun->set_spot_direction(direction);
    s.sun->set_diffuse(diffuse);  // not re-sent by rendering
    // Turned only after the light was set up, so the rotation shows up only in what render sends.
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0); OpenGL returns the transformed values.
    glRotatef(90, 0, 0, 1);
    s.scene->render();

    float sent[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, sent);
    EXPECT_NEAR(sent[0], 0, 1e-6);
    EXPECT_NEAR(sent[1], 1, 1e-6);
    glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, sent);
    EXPECT_NEAR(sent[0], 0, 1e-6);
    EXPECT_NEAR(sent[1], 1, 1e-6);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, sent);
    // 1.0 is the initial diffuse value of GL_LIGHT0, so the 0.5 set above has not been sent.
    EXPECT_EQ(sent[0], 1.0f);
}

TEST_F(SceneRenderTest, OwnMaterialIsAppliedAndTheGroupsMaterialComesBackAfterIt)
{
    record_group_materials();
    (*s.polys[0])->set_material(own_material());
    // A push without its pop would leave the depth higher after rendering, and repeated frames
    // would overflow the stack.
    GLint const depth = integer(GL_ATTRIB_STACK_DEPTH);
    recorder.attrib_mask = GL_LIGHTING_BIT;
    s.scene->render();
    // floor poly with its own material, floor poly, walls poly; the last poly has no material.
    EXPECT_EQ(recorder.seen, (std::vector<float>{OWN_RED, STONE_RED, GLASS_RED}));
    EXPECT_EQ(integer(GL_ATTRIB_STACK_DEPTH), depth);
}

TEST_F(SceneRenderTest, OnlyOccupiedLightSlotsAreSent)
{
    s.scene->remove_light(s.sun);  // frees GL_LIGHT0; the lamp keeps GL_LIGHT1
    float const untouched[4] = {7, 7, 7, 1};
    // Sent under the identity matrix, so 7 is stored unchanged. Rendering would overwrite it if it
    // sent anything for the empty slot.
    glLightfv(GL_LIGHT0, GL_POSITION, untouched);
    float const position[4] = {1, 0, 0, 1};
    s.lamp->set_position(position);
    glRotatef(90, 0, 0, 1);
    s.scene->render();

    float sent[4];
    glGetLightfv(GL_LIGHT1, GL_POSITION, sent);
    EXPECT_NEAR(sent[0], 0, 1e-6);
    EXPECT_NEAR(sent[1], 1, 1e-6);
    glGetLightfv(GL_LIGHT0, GL_POSITION, sent);
    EXPECT_EQ(sent[0], 7.0f);
}

TEST_F(SceneRenderTest, AGroupsMaterialIsAppliedOncePerRunOfItsPolygons)
{
    record_group_materials();
    recorder.mark = true;
    // The new polygon stands at the end of the scene's list, so the floor group is now drawn in
    // two separate runs.
    s.floor->add(scene_builder::append_poly(*s.scene, {1, 2, 5}));
    s.scene->render();
    // floor, floor, walls, the poly without group or material, floor
    EXPECT_EQ(recorder.seen, (std::vector<float>{STONE_RED, MARK_RED, GLASS_RED, STONE_RED}));
}

TEST_F(SceneRenderTest, HooksRunAroundEveryPolygonOfARun)
{
    record_group_materials();
    s.floor->add(scene_builder::append_poly(*s.scene, {1, 2, 5}));
    // Brings the three floor polygons together into one run. The material is then applied once,
    // but the hook must still be called for each of them, hence three entries.
    s.scene->sort_by_group();
    s.scene->render();
    EXPECT_EQ(std::count(recorder.seen.begin(), recorder.seen.end(), STONE_RED), 3);
}

TEST_F(SceneRenderTest, GroupWithoutMaterialDrawsWithTheDefaultMaterialInADisplayList)
{
    // Although it throws, the call has to leave the group without a material; otherwise the list
    // would end with the red of glass, 0.2, and not 0.8.
    EXPECT_THROW(s.walls->set_material(static_cast<tg7::Material*>(nullptr)),
                 tg7::PolyGroup::exInvalidMaterial);
    // Fetched before erase, which invalidates the list position. Erasing only unlinks the polygon,
    // so the test deletes it.
    tg7::Poly* const ungrouped = *s.polys[3];
    s.scene->erase(s.polys[3]);  // the walls poly is drawn last
    delete ungrouped;

    GLuint const list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    EXPECT_NO_THROW(s.scene->render());
    glEndList();
    // Set between compiling and calling the list, so the default colour can come back only if the
    // list itself contains it.
    float const red[4] = {1, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
    glCallList(list);
    glDeleteLists(list, 1);
    EXPECT_EQ(diffuse_red(GL_FRONT), DEFAULT_DIFFUSE);
    EXPECT_EQ(diffuse_red(GL_BACK), DEFAULT_DIFFUSE);
}

TEST_F(SceneRenderTest, DefaultMaterialLeavesOneTextureUnitAndTheFixedFunctionPipeline)
{
    // The walls material binds two texture units and a shader program; the poly after it has none.
    auto program = std::make_unique<tg7::ShaderProgram>(
        new tg7::Shader(GL_VERTEX_SHADER, std::vector<std::string>{"void main() { gl_Position = ftransform(); }\n"}),
        new tg7::Shader(GL_FRAGMENT_SHADER, std::vector<std::string>{"void main() { gl_FragColor = vec4(1.0); }\n"}));
    program->compile();
    program->link();
    s.glass->set_shader_program(program.get());
    // Ownership passes from the unique_ptr to the scene, while the material keeps a plain pointer.
    s.scene->add_shader_program(program.release());

    s.scene->render();
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Each texture unit has its own GL_TEXTURE_2D switch, so unit 1 must be active to be asked.
    // Unit 0 is made active again afterwards.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(diffuse_red(GL_FRONT), DEFAULT_DIFFUSE);
    EXPECT_EQ(diffuse_red(GL_BACK), DEFAULT_DIFFUSE);
}

// Reaches the protected one-polygon form.
class OnePolyScene : public tg7::Scene {
public:
    using tg7::Scene::render_one_poly;
};

TEST_F(SceneRenderTest, OnePolyOfTheGroupDrawnBeforeFindsItsMaterialInEffect)
{
    OnePolyScene scene;
    // Default vertices will do, because only the material state is examined and not where the
    // polygons land.
    scene.add_verts(std::vector<tg7::Vertex3D>(3).data(), 3);
    auto* group = scene_builder::give<tg7::PolyGroup>(scene, scene_builder::make_group("g"), &tg7::Scene::add_group);
    auto* material = scene_builder::give<tg7::Material>(scene, scene_builder::make_material("m", {nullptr}),
                                                        &tg7::Scene::add_material);
    set_diffuse_red(*material, STONE_RED);
    material->set_proc(&recorder);
    group->set_material(material);
    auto first = scene_builder::append_poly(scene, {0, 1, 2});
    auto second = scene_builder::append_poly(scene, {0, 2, 1});
    group->add(first);
    group->add(second);

    // The third argument is the group drawn before. Null means there was none, so the material is
    // applied.
    scene.render_one_poly(first, group, nullptr);
    float const other[4] = {0.9f, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, other);
    // The group is the same as the one before, so its material is taken to be in effect and not
    // sent. The recorder therefore sees the 0.9 set behind the scene's back.
    scene.render_one_poly(second, group, group);
    EXPECT_EQ(recorder.seen, (std::vector<float>{STONE_RED, 0.9f}));
}

TEST_F(SceneRenderTest, SortingByGroupKeepsTheOrderWithinEachGroup)
{
    tg7::Poly* const first_floor = *s.polys[0];
    tg7::Poly* const second_floor = *s.polys[1];
    tg7::Poly* const ungrouped = *s.polys[3];
    // Moves the walls polygon to the front so that the sort has work to do. Splicing moves the
    // list node, so the saved positions stay valid.
    s.scene->splice(s.scene->begin(), *s.scene, s.polys[2]);  // walls, floor, floor, none
    s.scene->sort_by_group();

    std::vector<tg7::Poly*> const order(s.scene->begin(), s.scene->end());
    EXPECT_EQ(order.front(), ungrouped);
    // The order of floor and walls between themselves is left open, so the start of the floor run
    // is searched for.
    auto floor_at = std::find(order.begin(), order.end(), first_floor);
    ASSERT_NE(floor_at, order.end());
    EXPECT_EQ(*std::next(floor_at), second_floor);
    // The group stores list positions, and after the sort these must still lead to its own
    // polygons.
    for (auto position : s.floor->poly_list())
        EXPECT_EQ((*position)->get_group_assignment(), s.floor);
}

TEST_F(SceneRenderTest, SpecifyVertsSendsEveryFilledSlotInOrder)
{
    tg7::Scene scene;
    tg7::Vertex3D const points[] = {{-0.5f, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0}};
    scene.add_verts(points, 3);
    // Leaves a hole in slot 1, which must be skipped and not sent as a point.
    scene.remove_vert(1, false);

    glViewport(0, 0, headless_gl::width, headless_gl::height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    std::vector<GLfloat> feedback(64);
    // OpenGL requires the buffer to be set before feedback mode is entered.
    glFeedbackBuffer(GLsizei(feedback.size()), GL_3D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_POINTS);
    scene.specify_verts();
    glEnd();
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer was too small.
    GLint const values = glRenderMode(GL_RENDER);

    ASSERT_EQ(values, 8);  // two points: a token and x, y, z each
    // The viewport maps x to (x + 1) * half, so -0.5 becomes 0.5 * half and 0.5 becomes 1.5 *
    // half. The y value in feedback[6] is compared with the same half, which needs a viewport as
    // high as it is wide.
    float const half = headless_gl::width / 2.0f;
    EXPECT_EQ(feedback[0], GLfloat(GL_POINT_TOKEN));
    EXPECT_FLOAT_EQ(feedback[1], 0.5f * half);
    EXPECT_FLOAT_EQ(feedback[5], 1.5f * half);
    EXPECT_FLOAT_EQ(feedback[6], 1.5f * half);
}

}  // namespace
