/*
 * Tests how a scene takes in, finds, renames, replaces and drops the named objects registered with
 * it. The fixture builds a small scene before each test; a test then calls the scene and compares
 * its lists, lookups and owner pointers with what it expects. Refusals are exceptions, and the
 * helpers insertion_refusal and removal_refusal turn them into an integer reason, with -1 for a
 * call that went through. New objects start in a unique_ptr and pass to the scene only when it
 * accepts them, so a refused object is still deleted by the test.
 */
#include <GL/glew.h>

#include "tests/common/headless_gl.h"
#include "tests/tg7/scene_builder.h"
#include "tg7/src/material.h"
#include "tg7/src/poly.h"
#include "tg7/src/polygroup.h"
#include "tg7/src/scene.h"
#include "tg7/src/shader.h"
#include "tg7/src/texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tg7;
using namespace scene_builder;

namespace {

using Reason = Scene::exInvalidInsertion::REASON;

class SceneRegistryTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Has to follow the base set-up, because the scene's textures are OpenGL objects and need
        // a current context.
        s = make_small_scene();
    }

    Scene& scene() { return *s.scene; }

    // Holds the scene together with pointers and list positions into it. Once a test has removed
    // an object from the scene, it must not follow that object's pointer here again.
    SmallScene s;
};

}  // namespace

TEST(SceneExceptions, TextsFollowTheReason)
{
    EXPECT_STREQ(Scene::exInvalidInsertion(Scene::exInvalidInsertion::INVALID_ID).what(), "Invalid ID");
    EXPECT_STREQ(Scene::exInvalidInsertion(Scene::exInvalidInsertion::ID_IN_USE).what(), "ID in use");
    // A value cast in from outside, here 5, gets the same text as ID_IN_USE instead of failing.
    EXPECT_STREQ(Scene::exInvalidInsertion(static_cast<Reason>(5)).what(), "ID in use");
    using Removal = Scene::exInvalidRemoval;
    EXPECT_STREQ(Removal(Removal::INVALID_ID).what(), "Invalid ID");
    EXPECT_STREQ(Removal(Removal::IN_USE).what(), "Still in use");
    EXPECT_STREQ(Removal(Removal::NOT_EMPTY).what(), "Not empty");
    EXPECT_STREQ(Removal(Removal::NOT_FOUND).what(), "Not found");
    // Likewise 7 falls through to the text of NOT_FOUND.
    EXPECT_STREQ(Removal(static_cast<Removal::REASON>(7)).what(), "Not found");
    EXPECT_STREQ(Scene::exInvalidRetrieval().what(), "tg7 library generic");
    EXPECT_STREQ(Scene::exNotOwned().what(), "tg7 library generic");
}

TEST_F(SceneRegistryTest, NamesMustBePrintableAndNotBlank)
{
    struct Case {
        std::string name;
        // The expected reason as an integer, or -1 when the name must be accepted.
        int refusal;
    };
    // Accepted characters run from the space to '~' (0x7e), so tab, newline, 0x7f and the two
    // bytes above it in "caf\xc3\xa9" are invalid. Spaces may stand anywhere, even in front, as
    // long as something else is there too. "floor" is well formed but belongs to a group of the
    // fixture, hence the other reason.
    Case const cases[] = {
        {"", Scene::exInvalidInsertion::INVALID_ID},
        {"   ", Scene::exInvalidInsertion::INVALID_ID},
        {"a\tb", Scene::exInvalidInsertion::INVALID_ID},
        {"a\nb", Scene::exInvalidInsertion::INVALID_ID},
        {"a\x7f", Scene::exInvalidInsertion::INVALID_ID},
        {"caf\xc3\xa9", Scene::exInvalidInsertion::INVALID_ID},
        {"floor", Scene::exInvalidInsertion::ID_IN_USE},
        {"a b", -1},
        {" a", -1},
        {"~", -1},
    };
    // Accepted groups stay in the scene for the later rounds, so the accepted names in the table
    // must differ from each other.
    for (Case const& c : cases) {
        std::unique_ptr<PolyGroup> g = make_group(c.name);
        EXPECT_EQ(insertion_refusal([&] { scene().add_group(g.get()); }), c.refusal) << "'" << c.name << "'";
        if (c.refusal < 0) {
            EXPECT_EQ(scene().lookup_group(c.name), g.get());
            // The scene owns the group from here on; without the release it would be deleted
            // twice.
            g.release();
        } else {
            // The unique_ptr deletes the refused group at the end of the round, so the scene must
            // not have claimed it.
            EXPECT_EQ(g->get_owner(), nullptr);
        }
    }
}

TEST_F(SceneRegistryTest, DuplicateNameIsRefusedPerKind)
{
    std::unique_ptr<Material> second = make_material("stone", {});
    EXPECT_EQ(insertion_refusal([&] { scene().add_material(second.get()); }), Scene::exInvalidInsertion::ID_IN_USE);
    EXPECT_EQ(scene().lookup_material("stone"), s.stone);
    EXPECT_EQ(second->get_owner(), nullptr);

    // Names are unique per kind only: a material may be called "floor" while a group has that
    // name. The helper give passes ownership to the scene through the member function and returns
    // the plain pointer.
    Material* floor_material = give(scene(), make_material("floor", {}), &Scene::add_material);
    EXPECT_EQ(scene().lookup_material("floor"), floor_material);
    EXPECT_EQ(scene().lookup_group("floor"), s.floor);
}

// An object has one owner: a null pointer, an object of another scene and a
// copy that names another scene as its owner are all refused.
TEST_F(SceneRegistryTest, AddRefusesNullAndForeignObjects)
{
    EXPECT_EQ(insertion_refusal([&] { scene().add_group(nullptr); }), Scene::exInvalidInsertion::INVALID_ID);
    EXPECT_EQ(insertion_refusal([&] { scene().add_light(nullptr); }), Scene::exInvalidInsertion::INVALID_ID);

    Scene other;
    // Only the fact of a refusal is checked, not its reason. The other scene is empty, so a name
    // clash cannot be the cause.
    EXPECT_NE(insertion_refusal([&] { other.add_material(s.stone); }), -1);
    EXPECT_EQ(other.get_num_materials(), 0u);
    EXPECT_EQ(s.stone->get_owner(), &scene());

    std::unique_ptr<Light> copy(new Light(*s.sun));
    EXPECT_NE(insertion_refusal([&] { other.add_light(copy.get()); }), -1);
    EXPECT_EQ(other.get_num_lights(), 0u);
}

TEST_F(SceneRegistryTest, RemovalKeepsOrderOfTheRest)
{
    PolyGroup* third = give(scene(), make_group("roof"), &Scene::add_group);
    // Takes out the group between floor and roof, so the list check shows that both neighbours
    // keep their order.
    scene().remove_group("walls");
    EXPECT_EQ(scene().get_num_groups(), 2u);
    EXPECT_EQ(scene().group_list(), (std::list<PolyGroup*>{s.floor, third}));
    EXPECT_EQ(scene().lookup_group("walls"), nullptr);
    // The polygon of the removed group stays in the scene and only loses its assignment.
    EXPECT_EQ((*s.polys[2])->get_group_assignment(), nullptr);

    scene().remove_group(s.floor);
    EXPECT_EQ((*s.polys[0])->get_group_assignment(), nullptr);
    EXPECT_EQ((*s.polys[1])->get_group_assignment(), nullptr);
    EXPECT_EQ(scene().group_list(), (std::list<PolyGroup*>{third}));
}

TEST_F(SceneRegistryTest, RemovalOfUnknownNameOrObjectIsNotFound)
{
    Scene& sc = scene();
    int const not_found = Scene::exInvalidRemoval::NOT_FOUND;
    EXPECT_EQ(removal_refusal([&] { sc.remove_group("x"); }), not_found);
    EXPECT_EQ(removal_refusal([&] { sc.remove_material("x"); }), not_found);
    EXPECT_EQ(removal_refusal([&] { sc.remove_texture("x"); }), not_found);
    EXPECT_EQ(removal_refusal([&] { sc.remove_shader_program("x"); }), not_found);
    EXPECT_EQ(removal_refusal([&] { sc.remove_light("x"); }), not_found);

    // Shares its name with a registered group but is a different object. Removal by pointer goes
    // by identity, so the registered "floor" must survive.
    std::unique_ptr<PolyGroup> free_group = make_group("floor");
    EXPECT_EQ(removal_refusal([&] { sc.remove_group(free_group.get()); }), not_found);
    EXPECT_EQ(sc.lookup_group("floor"), s.floor);
    // The cast picks the pointer overload, since remove_material also takes a name.
    EXPECT_EQ(removal_refusal([&] { sc.remove_material(static_cast<Material*>(nullptr)); }), not_found);
}

// The refusal comes before anything changes: polygons keep their own material.
TEST_F(SceneRegistryTest, MaterialOfAGroupIsRefusedUntouched)
{
    (*s.polys[3])->set_material(s.stone);
    // What blocks the removal is the group that uses stone. A polygon's own material does not
    // block it and is merely detached, as the next test shows.
    EXPECT_EQ(removal_refusal([&] { scene().remove_material("stone"); }), Scene::exInvalidRemoval::IN_USE);
    EXPECT_EQ(scene().lookup_material("stone"), s.stone);
    EXPECT_EQ((*s.polys[3])->get_material(), s.stone);
}

TEST_F(SceneRegistryTest, RemovedMaterialIsDetachedFromPolygons)
{
    // No group uses this material, so it can be removed although two polygons have it, one inside
    // a group and one outside.
    Material* spare = give(scene(), make_material("spare", {}), &Scene::add_material);
    (*s.polys[0])->set_material(spare);
    (*s.polys[3])->set_material(spare);
    (*s.polys[1])->set_material(s.stone);
    scene().remove_material(spare);
    EXPECT_EQ((*s.polys[0])->get_material(), nullptr);
    EXPECT_EQ((*s.polys[3])->get_material(), nullptr);
    EXPECT_EQ((*s.polys[1])->get_material(), s.stone);
    EXPECT_EQ(scene().get_num_materials(), 2u);
}

TEST_F(SceneRegistryTest, RemovedTextureLeavesEverySlotItHeld)
{
    // Holds sky in slots 0 and 2, so a removal that stops at the first match would leave a
    // dangling pointer in slot 2.
    Material* triple = give(scene(), make_material("triple", {s.sky, s.rock, s.sky}), &Scene::add_material);
    // Read now, because the removal deletes the texture object.
    GLuint gl_name = s.sky->get();
    // Gives the last check its meaning: glIsTexture is also false for a name that never was a
    // texture.
    ASSERT_TRUE(glIsTexture(gl_name));
    scene().remove_texture("sky");
    EXPECT_EQ(triple->get_texture(0), nullptr);
    // Slots are emptied in place; rock keeps index 1 and does not move up.
    EXPECT_EQ(triple->get_texture(1), s.rock);
    EXPECT_EQ(triple->get_texture(2), nullptr);
    EXPECT_EQ(s.glass->get_texture(1), nullptr);
    EXPECT_EQ(scene().get_num_textures(), 1u);
    EXPECT_FALSE(glIsTexture(gl_name));
}

TEST_F(SceneRegistryTest, RemovedShaderProgramIsDetachedFromMaterials)
{
    // Registered without being named first, so its default name has to pass the name check.
    ShaderProgram* program = give(scene(), std::unique_ptr<ShaderProgram>(new ShaderProgram()),
                                  &Scene::add_shader_program);
    s.stone->set_shader_program(program);
    scene().remove_shader_program(program);
    EXPECT_EQ(s.stone->get_shader_program(), nullptr);
    EXPECT_EQ(scene().get_num_shader_programs(), 0u);
}

TEST_F(SceneRegistryTest, RenameKeepsPositionAndChecksTheNewName)
{
    scene().rename_group("floor", "ground");
    EXPECT_EQ(s.floor->get_name(), "ground");
    EXPECT_EQ(scene().lookup_group("ground"), s.floor);
    EXPECT_EQ(scene().lookup_group("floor"), nullptr);
    EXPECT_EQ(scene().group_list().front(), s.floor);

    // The own name is no change; a blank or taken name is refused like in add_*.
    scene().rename_group(s.floor, "ground");
    EXPECT_EQ(scene().lookup_group("ground"), s.floor);
    EXPECT_EQ(insertion_refusal([&] { scene().rename_group(s.floor, ""); }), Scene::exInvalidInsertion::INVALID_ID);
    EXPECT_EQ(insertion_refusal([&] { scene().rename_material("stone", "a\tb"); }),
              Scene::exInvalidInsertion::INVALID_ID);
    // The name is taken by another texture, so the rename must stop before rock loses its old
    // name.
    EXPECT_EQ(insertion_refusal([&] { scene().rename_texture(s.rock, "sky"); }),
              Scene::exInvalidInsertion::ID_IN_USE);
    EXPECT_EQ(s.floor->get_name(), "ground");
    EXPECT_EQ(scene().lookup_texture("rock"), s.rock);

    scene().rename_light("sun", "moon");
    EXPECT_EQ(scene().lookup_light("moon"), s.sun);
    // "star" is neither blank nor taken. The throw keeps an owned object from being renamed past
    // the scene, which has to check the name for duplicates.
    EXPECT_THROW(s.sun->set_name("star"), SceneObject::exRenameFailed);
    EXPECT_EQ(s.sun->get_name(), "moon");
}

TEST_F(SceneRegistryTest, RenameOfUnknownOrForeignObjectIsRefused)
{
    // A name that finds nothing gives exInvalidRetrieval, while a pointer to an object the scene
    // does not own gives exNotOwned.
    EXPECT_THROW(scene().rename_group("missing", "x"), Scene::exInvalidRetrieval);
    EXPECT_THROW(scene().rename_shader_program("missing", "x"), Scene::exInvalidRetrieval);
    Scene other;
    EXPECT_THROW(other.rename_material(s.stone, "x"), Scene::exNotOwned);
    std::unique_ptr<Material> free_material = make_material("free", {});
    EXPECT_THROW(scene().rename_material(free_material.get(), "x"), Scene::exNotOwned);
    EXPECT_EQ(free_material->get_name(), "free");
}

TEST_F(SceneRegistryTest, ReplaceTextureMovesSlotsToTheNewOne)
{
    // Read before the call, which deletes the old texture.
    GLuint old_name = s.rock->get();
    // Released at once because the scene takes the texture over. It has to bear the name it
    // replaces.
    Texture* fresh = make_texture("rock", "rock2.png").release();
    scene().replace_texture("rock", fresh);
    EXPECT_FALSE(glIsTexture(old_name));
    // The new texture goes to the end of the list, while rock stood at its front.
    EXPECT_EQ(scene().texture_list().back(), fresh);
    EXPECT_EQ(scene().lookup_texture("rock"), fresh);
    EXPECT_EQ(scene().get_num_textures(), 2u);
    EXPECT_EQ(s.stone->get_texture(0), fresh);
    EXPECT_EQ(s.glass->get_texture(0), fresh);
    EXPECT_EQ(s.glass->get_texture(1), s.sky);
    EXPECT_EQ(fresh->get_owner(), &scene());
}

TEST_F(SceneRegistryTest, RefusedReplacementKeepsTheRegisteredTexture)
{
    // A replacement whose own name differs from the one it replaces is refused.
    std::unique_ptr<Texture> misnamed = make_texture("stone", "stone.png");
    EXPECT_THROW(scene().replace_texture("rock", misnamed.get()), exGeneric);
    // The names agree this time, but no texture is registered under "moss", so it is the removal
    // side that refuses.
    std::unique_ptr<Texture> unknown = make_texture("moss", "moss.png");
    EXPECT_EQ(removal_refusal([&] { scene().replace_texture("moss", unknown.get()); }),
              Scene::exInvalidRemoval::NOT_FOUND);

    // The registered object itself changes nothing and stays alive.
    scene().replace_texture("rock", s.rock);
    EXPECT_EQ(scene().lookup_texture("rock"), s.rock);
    EXPECT_TRUE(glIsTexture(s.rock->get()));
    EXPECT_EQ(scene().texture_list().front(), s.rock);

    // A texture of another scene is refused before the old one is deleted.
    Scene other;
    // Has the right name, so only its owner can cause the refusal.
    Texture* foreign = give(other, make_texture("rock", "other.png"), &Scene::add_texture);
    EXPECT_NE(insertion_refusal([&] { scene().replace_texture("rock", foreign); }), -1);
    EXPECT_EQ(scene().lookup_texture("rock"), s.rock);
    EXPECT_TRUE(glIsTexture(s.rock->get()));
    EXPECT_EQ(other.lookup_texture("rock"), foreign);
    EXPECT_EQ(s.stone->get_texture(0), s.rock);
}
