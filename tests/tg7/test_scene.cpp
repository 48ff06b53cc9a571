#include <GL/glew.h>

#include "tests/common/headless_gl.h"
#include "tests/tg7/scene_builder.h"
#include "tg7/src/light.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tg7;
using namespace scene_builder;

namespace {

GLenum gl_light(int i)
{
    return static_cast<GLenum>(GL_LIGHT0 + i);
}

std::vector<bool> enabled_lights()
{
    std::vector<bool> on;
    for (int i = 0; i < Light::get_max_lights(); ++i)
        on.push_back(glIsEnabled(gl_light(i)) == GL_TRUE);
    return on;
}

void switch_all_lights_off()
{
    for (int i = 0; i < Light::get_max_lights(); ++i)
        glDisable(gl_light(i));
}

void expect_empty(Scene const& scene)
{
    EXPECT_TRUE(scene.empty());
    EXPECT_EQ(scene.num_verts(), 0u);
    EXPECT_EQ(scene.get_num_groups(), 0u);
    EXPECT_EQ(scene.get_num_materials(), 0u);
    EXPECT_EQ(scene.get_num_textures(), 0u);
    EXPECT_EQ(scene.get_num_lights(), 0u);
    EXPECT_EQ(scene.get_num_shader_programs(), 0u);
    EXPECT_THROW(scene.get_vert(0), Scene::exInvalidRetrieval);
    auto const& slots = SceneTestAccess::light_slots(scene);
    EXPECT_EQ(slots.size(), static_cast<std::size_t>(Light::get_max_lights()));
    for (Light const* l : slots)
        EXPECT_EQ(l, nullptr);
}

class SceneTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        switch_all_lights_off();
    }
};

float ambience_of(Light const& l)
{
    float c[4];
    l.get_ambience(c);
    return c[0];
}

}  // namespace

TEST_F(SceneTest, NewSceneIsEmptyWithAFreeSlotPerOpenGLLight)
{
    Scene scene;
    expect_empty(scene);
}

TEST_F(SceneTest, ClearReturnsToANewSceneAndDeletesWhatItHeld)
{
    SmallScene s = make_small_scene();
    GLuint rock = s.rock->get();
    s.scene->dim_lights(0.5f);
    s.scene->generate_vert_to_poly_map();
    ASSERT_TRUE(glIsEnabled(GL_LIGHT0) && glIsEnabled(GL_LIGHT1));

    s.scene->clear();
    expect_empty(*s.scene);
    EXPECT_TRUE(s.scene->get_vert_to_poly_map().empty());
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsTexture(rock));

    // The dimmed copies went with the clear; the scene is usable again.
    s.scene->undim_lights();
    s.scene->dim_lights(0.5f);
    EXPECT_EQ(s.scene->add_vert(Vertex3D(1, 2, 3)), 0u);
}

// Every scene numbers its light slots from GL_LIGHT0, so two live scenes light through the
// same OpenGL lights: destroying one leaves them as they are for the other.
TEST_F(SceneTest, DestructionLeavesTheOpenGLLightsAsTheyAre)
{
    Scene second;
    {
        Scene first;
        give(first, make_light("first"), &Scene::add_light);
        Light* light = give(second, make_light("second"), &Scene::add_light);
        ASSERT_EQ(light->get_light_assignment(), static_cast<unsigned int>(GL_LIGHT0));
    }
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
}

// clear switches off every slot of its own table, lit or not.
TEST_F(SceneTest, ClearSwitchesOffEverySlotLitOrNot)
{
    Scene scene;
    give(scene, make_light("only"), &Scene::add_light);
    glEnable(GL_LIGHT1);
    scene.clear();
    EXPECT_EQ(enabled_lights(), std::vector<bool>(static_cast<std::size_t>(Light::get_max_lights()), false));
}

TEST_F(SceneTest, EraseHandsThePolygonBack)
{
    SmallScene s = make_small_scene();
    Poly* p = *s.polys[0];
    auto next = s.scene->erase(s.polys[0]);
    std::unique_ptr<Poly> taken(p);
    EXPECT_EQ(next, s.polys[1]);
    EXPECT_EQ(p->get_group_assignment(), nullptr);
    ASSERT_EQ(s.floor->poly_list().size(), 1u);
    EXPECT_EQ(s.floor->poly_list().front(), s.polys[1]);
    EXPECT_EQ(s.scene->size(), 3u);
    EXPECT_EQ(p->size(), 3u);
}

// The map holds list positions; after an erase they may name a freed node.
TEST_F(SceneTest, EraseDropsTheVertexToPolygonMap)
{
    SmallScene s = make_small_scene();
    s.scene->generate_vert_to_poly_map();
    ASSERT_FALSE(s.scene->get_vert_to_poly_map().empty());
    std::unique_ptr<Poly> taken(*s.polys[3]);
    s.scene->erase(s.polys[3]);
    EXPECT_TRUE(s.scene->get_vert_to_poly_map().empty());
}

// load starts from an empty scene, so the map of the old polygons goes too,
// also when the file then cannot be read.
TEST_F(SceneTest, LoadDropsTheVertexToPolygonMap)
{
    SmallScene s = make_small_scene();
    s.scene->generate_vert_to_poly_map();
    ASSERT_FALSE(s.scene->get_vert_to_poly_map().empty());
    EXPECT_THROW(s.scene->load(::testing::TempDir() + "no_such_scene.tg7"), Scene::exOpenFileError);
    EXPECT_TRUE(s.scene->get_vert_to_poly_map().empty());
}

// On an OpenGL without the 2.0 entry points the scene's destruction calls none of them.
TEST_F(SceneTest, DestructionWithoutOpenGl2CallsNoShaderEntryPoint)
{
    std::unique_ptr<Scene> scene(new Scene());
    give(*scene, make_light("a"), &Scene::add_light);
    GLboolean const had_2_0 = __GLEW_VERSION_2_0;
    PFNGLUSEPROGRAMPROC const use_program = __glewUseProgram;
    __GLEW_VERSION_2_0 = GL_FALSE;
    __glewUseProgram = nullptr;
    scene.reset();
    __glewUseProgram = use_program;
    __GLEW_VERSION_2_0 = had_2_0;
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));  // destruction leaves the OpenGL lights as they are
}

TEST_F(SceneTest, RenamingOwnedObjectsGoesThroughTheScene)
{
    Scene scene;
    std::unique_ptr<Light> l = make_light("first");
    l->set_name("flash");
    scene.add_light(l.get());
    Light* light = l.release();
    try {
        light->set_name("bolt");
        ADD_FAILURE() << "an owned light took a new name";
    } catch (SceneObject::exRenameFailed const& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot rename object that resides in a Scene class\n"
                     "Renaming must be done through the Scene::rename_* members!");
    }
    EXPECT_EQ(light->get_name(), "flash");
    scene.rename_light(light, "bolt");
    EXPECT_EQ(light->get_name(), "bolt");

    Light copy(*light);
    EXPECT_EQ(copy.get_owner(), &scene);
    EXPECT_THROW(copy.set_name("x"), SceneObject::exRenameFailed);
}

TEST_F(SceneTest, LightsTakeTheFirstFreeOpenGLLight)
{
    int const max = Light::get_max_lights();
    ASSERT_GE(max, 4);
    Scene scene;
    std::vector<Light*> lights;
    for (int i = 0; i <= max; ++i)
        lights.push_back(give(scene, make_light("l" + std::to_string(i)), &Scene::add_light));
    EXPECT_EQ(scene.get_num_lights(), static_cast<uint>(max + 1));
    EXPECT_EQ(enabled_lights(), std::vector<bool>(max, true));
    EXPECT_EQ(lights[max]->get_light_assignment(), Light::NO_LIGHT);

    scene.remove_light("l3");
    EXPECT_FALSE(glIsEnabled(gl_light(3)));
    EXPECT_EQ(lights[max]->get_light_assignment(), Light::NO_LIGHT);
    Light* late = give(scene, make_light("late"), &Scene::add_light);
    EXPECT_EQ(late->get_light_assignment(), gl_light(3));
    EXPECT_TRUE(glIsEnabled(gl_light(3)));
}

// Two scenes hand out the same OpenGL lights; removing a light that is not
// registered here must not switch off the other scene's light.
TEST_F(SceneTest, RemovingALightOfAnotherSceneChangesNothing)
{
    Scene mine;
    Scene theirs;
    give(mine, make_light("a"), &Scene::add_light);
    Light* foreign = give(theirs, make_light("b"), &Scene::add_light);
    give(mine, make_light("b"), &Scene::add_light);
    EXPECT_THROW(mine.remove_light(foreign), Scene::exInvalidRemoval);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_EQ(mine.get_num_lights(), 2u);
    EXPECT_EQ(SceneTestAccess::light_slots(theirs)[0], foreign);

    EXPECT_THROW(mine.remove_light("missing"), Scene::exInvalidRemoval);
    EXPECT_EQ(mine.get_num_lights(), 2u);
}

TEST_F(SceneTest, DimAndUndimRestoreTheLitLights)
{
    Scene scene;
    float const amb[4] = {0.2f, 0.2f, 0.2f, 1};
    Light* a = give(scene, make_light("a"), &Scene::add_light);
    Light* gap = give(scene, make_light("gap"), &Scene::add_light);
    Light* c = give(scene, make_light("c"), &Scene::add_light);
    a->set_ambience(amb);
    c->set_ambience(amb);
    scene.remove_light(gap);  // a free slot between two lit lights

    scene.dim_lights(0.5f);
    EXPECT_FLOAT_EQ(ambience_of(*a), 0.1f);
    EXPECT_FLOAT_EQ(ambience_of(*c), 0.1f);
    scene.dim_lights(0.5f);  // dims further; the originals stay saved
    EXPECT_FLOAT_EQ(ambience_of(*a), 0.05f);
    scene.undim_lights();
    EXPECT_FLOAT_EQ(ambience_of(*a), 0.2f);
    EXPECT_FLOAT_EQ(ambience_of(*c), 0.2f);
    GLfloat sent[4];
    glGetLightfv(GL_LIGHT2, GL_AMBIENT, sent);
    EXPECT_FLOAT_EQ(sent[0], 0.2f);
}

// A light removed while dimmed leaves no saved copy that would later restore
// the next light on its OpenGL light.
TEST_F(SceneTest, UndimSkipsLightsRemovedSinceDim)
{
    Scene scene;
    Light* a = give(scene, make_light("a"), &Scene::add_light);
    scene.dim_lights(0.5f);
    scene.remove_light(a);
    Light* b = give(scene, make_light("b"), &Scene::add_light);
    float const amb[4] = {0.3f, 0.3f, 0.3f, 1};
    b->set_ambience(amb);
    scene.undim_lights();
    EXPECT_FLOAT_EQ(ambience_of(*b), 0.3f);
}

TEST_F(SceneTest, ResendLightsEnablesEveryLitLight)
{
    SmallScene s = make_small_scene();
    switch_all_lights_off();
    s.scene->resend_lights();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
}
