/*
 * Checks that material edits on a Model can be undone, redone and merged without loss. Edits go
 * through the Model setters or deleteTexture with undo enabled, which puts records into the open
 * operation; operationComplete closes it, and undo and redo then replay it. The table tests hand a
 * builder and an edit to undo_harness, while others read ModelUndo::s_allocated to see how many
 * records an edit left. A last group builds the MU_ records by hand and calls combine, undo and
 * redo on them directly. Nearly all tests start from buildFixture, so the indexes and expected
 * numbers below depend on the groups and materials it sets up.
 */
#include "mm3dlib/modelundo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "mm3dlib/log.h"
#include "tests/mm3dlib/model_fixture.h"
#include "tests/mm3dlib/undo_harness.h"

namespace
{

// The shared fixture plus material 2 "green" and groups 2 "left" and 3 "right": groups 0 to 3
// use materials 0, -1, 1 and 2.
void buildFixture(Model& m)
{
    // The shared fixture has to come first, because it supplies materials 0 and 1 and groups 0 and
    // 1; only then do "green", "left" and "right" land on the indexes 2, 2 and 3 used everywhere
    // below.
    model_fixture::build(m);
    m.addColorMaterial("green");
    m.addGroup("left");
    m.addGroup("right");
    // Assigned after the materials exist, since an id equal to the material count is refused:
    // group 3 could not take material 2 while there were only two materials.
    m.setGroupTextureId(2, 1);
    m.setGroupTextureId(3, 2);
}

// The three colours are chosen to be told apart. GREY differs from RED and BLUE in all four
// components, and the alphas are 1, 0.5 and 0.75, so a lost or mixed-up alpha shows as well.
const float RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float BLUE[4] = {0.0f, 0.0f, 1.0f, 0.5f};
const float GREY[4] = {0.25f, 0.25f, 0.25f, 0.75f};

using undo_harness::expectRoundTrips;

TEST(ModelUndoMaterial, GroupMaterialsRoundTrip)
{
    expectRoundTrips({
        {"set group material", buildFixture, [](Model& m) { m.setGroupTextureId(1, 2); }},
        {"clear group material", buildFixture, [](Model& m) { m.setGroupTextureId(0, -1); }},
        {"negative group material", buildFixture, [](Model& m) { m.setGroupTextureId(2, -5); }},
        {"one group twice and another",
         buildFixture,
         [](Model& m) {
             // Group 1 goes from -1 to 0 to 2, so undo has to give back -1 and not the
             // intermediate 0. Group 0 is edited after group 1, which puts the entries in the
             // record out of index order.
             m.setGroupTextureId(1, 0);
             m.setGroupTextureId(1, 2);
             m.setGroupTextureId(0, 1);
         }},
        // Groups using materials 0, -1, 1, 2: the group of 1 loses it, the group of 2 moves down.
        {"delete used material", buildFixture, [](Model& m) { m.deleteTexture(1); }},
        {"delete first material", buildFixture, [](Model& m) { m.deleteTexture(0); }},
        {"delete every material",
         buildFixture,
         [](Model& m) {
             // Index 0 is deleted each time because the remaining materials move down. With the
             // fixture's three materials the groups go from 0, -1, 1, 2 to -1, -1, 0, 1, then -1,
             // -1, -1, 0, and finally all to -1.
             while (!model_fixture::materials(m).empty())
                 m.deleteTexture(0);
         }},
    });
}

TEST(ModelUndoMaterial, TextureCoordinatesRoundTrip)
{
    expectRoundTrips({
        {"one corner", buildFixture, [](Model& m) { m.setTextureCoords(1, 2, 0.25f, 0.75f); }},
        {"one corner twice, then an earlier corner",
         buildFixture,
         [](Model& m) {
             // The second write to corner 1 of triangle 1 has 0.5, 0.5 as its old value, but undo
             // must reach the coordinates from before the first write. The third write names a
             // lower triangle, so entries do not arrive in ascending order.
             m.setTextureCoords(1, 1, 0.5f, 0.5f);
             m.setTextureCoords(1, 1, 0.125f, 1.0f);
             m.setTextureCoords(0, 2, 1.0f, 0.0f);
         }},
        {"every corner",
         buildFixture,
         [](Model& m) {
             // Covers the fixture's two triangles with three corners each. The s value follows the
             // corner (0, 0.1, 0.2) and the t value the triangle (0, then 0.2), so mixing up
             // corners or triangles on replay gives different numbers.
             for (unsigned t = 0; t < 2; ++t)
                 for (unsigned c = 0; c < 3; ++c)
                     m.setTextureCoords(t, c, 0.1f * c, 0.2f * t);
         }},
    });
}

TEST(ModelUndoMaterial, ColoursRoundTrip)
{
    expectRoundTrips({
        {"ambient", buildFixture, [](Model& m) { m.setTextureAmbient(0, RED); }},
        {"diffuse twice, then ambient",
         buildFixture,
         [](Model& m) {
             // Setting diffuse twice makes RED an intermediate value that undo must skip. The
             // ambient edit then adds a second kind of colour for the same material.
             m.setTextureDiffuse(2, RED);
             m.setTextureDiffuse(2, BLUE);
             m.setTextureAmbient(2, GREY);
         }},
        {"every colour of two materials",
         buildFixture,
         [](Model& m) {
             // All four kinds are set on both materials, with material 0's edits placed between
             // two halves of material 1's. Values must therefore be kept by material and by kind,
             // not by the order they came in.
             m.setTextureSpecular(1, BLUE);
             m.setTextureEmissive(1, GREY);
             m.setTextureAmbient(0, BLUE);
             m.setTextureDiffuse(0, RED);
             m.setTextureSpecular(0, GREY);
             m.setTextureEmissive(0, RED);
             m.setTextureAmbient(1, RED);
             m.setTextureDiffuse(1, RED);
         }},
    });
}

TEST(ModelUndoMaterial, ShininessNamesAndClampsRoundTrip)
{
    expectRoundTrips({
        {"shininess", buildFixture, [](Model& m) { m.setTextureShininess(1, 64.0f); }},
        {"shininess twice and of another material",
         buildFixture,
         [](Model& m) {
             // Material 1 is set again after material 2, so the repeat is not next to the first
             // edit. Redo must end at 30 and undo must return to the value from before 10.
             m.setTextureShininess(1, 10.0f);
             m.setTextureShininess(2, 20.0f);
             m.setTextureShininess(1, 30.0f);
         }},
        {"rename", buildFixture, [](Model& m) { m.setTextureName(1, "steel"); }},
        {"rename twice",
         buildFixture,
         [](Model& m) {
             m.setTextureName(1, "steel");
             m.setTextureName(1, "iron");
         }},
        {"rename two materials",
         buildFixture,
         [](Model& m) {
             // Renames of different materials stay in two records, so this replays a pair where
             // "rename twice" replays a single merged one.
             m.setTextureName(1, "steel");
             m.setTextureName(2, "moss");
         }},
        {"s clamp", buildFixture, [](Model& m) { m.setTextureSClamp(0, true); }},
        {"s and t clamp, then s again",
         buildFixture,
         [](Model& m) {
             // Clamp records do not merge, so material 2 has two s records with a t record between
             // them. Redo has to run them in order: taken the other way round, the s flag would
             // end up true instead of false.
             m.setTextureSClamp(2, true);
             m.setTextureTClamp(2, true);
             m.setTextureSClamp(2, false);
             m.setTextureSClamp(1, true);
         }},
    });
}

// Records of different classes stay apart in one operation and are replayed last to first.
TEST(ModelUndoMaterial, MixedEditsRoundTrip)
{
    expectRoundTrips({
        {"every kind of material edit",
         buildFixture,
         [](Model& m) {
             // The shininess edit sits between two diffuse edits, so the second diffuse edit
             // cannot join the first record. Undo passes through RED on the way back to the
             // original colour.
             m.setTextureDiffuse(1, RED);
             m.setTextureShininess(1, 5.0f);
             m.setTextureDiffuse(1, BLUE);
             m.setTextureName(1, "steel");
             m.setTextureTClamp(1, true);
             m.setTextureCoords(0, 0, 0.5f, 0.5f);
             // Group 1 takes material 1 just before material 0 is deleted, so the deletion has to
             // move the group down to 0. The rename that follows uses index 0 for the very
             // material named "steel" at index 1; undo must therefore revert that rename before
             // the deletion is taken back and the indexes shift again.
             m.setGroupTextureId(1, 1);
             m.deleteTexture(0);
             m.setTextureName(0, "steel again");
         }},
    });
}

// ---- sending -----------------------------------------------------------------------

// Edits of one operation, one after another: like records merge, others stay apart.
TEST(ModelUndoMaterial, LikeEditsMergeAndOtherKindsStayApart)
{
    typedef std::function<void(Model&)> Edit;
    const struct
    {
        const char* name;
        std::vector<Edit> edits;
        // The number of records expected to remain once all the edits have run, after merging.
        // Deleting material 1 gives 2: groups 2 (1 to -1) and 3 (2 to 1) share one record, and the
        // deletion has its own.
        int records;
    } cases[] = {
        {"colour kinds of one material",
         {[](Model& m) { m.setTextureDiffuse(2, RED); },
          [](Model& m) { m.setTextureDiffuse(2, BLUE); },
          [](Model& m) { m.setTextureAmbient(2, GREY); }},
         1},
        {"group materials",
         {[](Model& m) { m.setGroupTextureId(0, 1); }, [](Model& m) { m.setGroupTextureId(1, 1); }},
         1},
        {"corners",
         {[](Model& m) { m.setTextureCoords(1, 1, 0, 0); },
          [](Model& m) { m.setTextureCoords(0, 2, 0, 0); }},
         1},
        {"shininess",
         {[](Model& m) { m.setTextureShininess(0, 1); },
          [](Model& m) { m.setTextureShininess(1, 2); }},
         1},
        {"renames of one material",
         {[](Model& m) { m.setTextureName(1, "a"); }, [](Model& m) { m.setTextureName(1, "b"); }},
         1},
        {"renames of two materials",
         {[](Model& m) { m.setTextureName(1, "a"); }, [](Model& m) { m.setTextureName(2, "b"); }},
         2},
        {"clamps never merge",
         {[](Model& m) { m.setTextureSClamp(0, true); },
          [](Model& m) { m.setTextureSClamp(0, false); }},
         2},
        {"shininess between colours",
         {[](Model& m) { m.setTextureAmbient(0, RED); },
          [](Model& m) { m.setTextureShininess(0, 3); },
          [](Model& m) { m.setTextureAmbient(0, BLUE); }},
         3},
        // The changed groups' records merge into one; then the deletion.
        {"delete a used material", {[](Model& m) { m.deleteTexture(1); }}, 2},
    };
    for (const auto& c : cases)
    {
        // The cases share the same checks, so the trace is what names the failing one.
        SCOPED_TRACE(c.name);
        Model m;
        buildFixture(m);
        m.setUndoEnabled(true);
        // The counter is static and shared by all models, so only its growth from here counts. The
        // edits run without operationComplete in between, which keeps them in one operation where
        // merging is possible.
        const int before = ModelUndo::s_allocated;
        for (const Edit& edit : c.edits)
            edit(m);
        EXPECT_EQ(ModelUndo::s_allocated - before, c.records);
    }
}

TEST(ModelUndoMaterial, DeletingAUsedMaterialRemapsGroupsAndUndoGivesThemBack)
{
    Model m;
    buildFixture(m);
    m.setUndoEnabled(true);
    m.deleteTexture(1);
    // Closes the operation, so that the single undo below takes back both the deletion and the
    // changes to the groups.
    m.operationComplete("delete");
    // Each group shows a different rule: 0 lies below the deleted index and stays, -1 stays
    // without a material, 1 was the deleted material and becomes -1, and 2 moves down to 1.
    EXPECT_EQ(m.getGroupTextureId(0), 0);
    EXPECT_EQ(m.getGroupTextureId(1), -1);
    EXPECT_EQ(m.getGroupTextureId(2), -1);
    EXPECT_EQ(m.getGroupTextureId(3), 1);
    m.undo();
    EXPECT_EQ(m.getGroupTextureId(2), 1);
    EXPECT_EQ(m.getGroupTextureId(3), 2);
    // The material must return to its old index, not be appended behind "green"; otherwise the
    // restored group ids would point at the wrong materials.
    EXPECT_STREQ(m.getTextureName(1), "blue");
}

// A context's texture names are indexed by material, so removing a material, by the edit or
// by its undo and redo, makes every context out of date.
TEST(ModelUndoMaterial, MaterialChangesMarkEveryContextOutOfDate)
{
    ModelProbe m;
    buildFixture(m);
    m.setUndoEnabled(true);
    // Both contexts are fetched once and the pointers are used through all three steps, so the
    // test relies on the contexts staying in place while they are marked out of date.
    Model::TextureContext* first = m.getTextureContext(1);
    Model::TextureContext* second = m.getTextureContext(2);
    const struct
    {
        const char* name;
        std::function<void(Model&)> step;
    } steps[] = {
        {"delete", [](Model& mm) { mm.deleteTexture(1); mm.operationComplete("delete"); }},
        {"undo", [](Model& mm) { mm.undo(); }},
        {"redo", [](Model& mm) { mm.redo(); }},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        // Set to true before every step; otherwise a false left by the previous step would let the
        // next one pass without having done anything.
        first->m_valid = second->m_valid = true;
        s.step(m);
        EXPECT_FALSE(first->m_valid);
        EXPECT_FALSE(second->m_valid);
    }
}

// Each filling of a colour record, and each merge, writes the old and new values.
TEST(ModelUndoMaterial, ColourRecordsTraceEveryKindTheyTake)
{
    Model m;
    buildFixture(m);
    m.setUndoEnabled(true);
    // Error logging is switched on only around the captured edits, and off again once the text has
    // been collected.
    log_enable_error(true);
    testing::internal::CaptureStderr();
    m.setTextureDiffuse(2, RED);
    m.setTextureDiffuse(2, BLUE);
    m.setTextureAmbient(2, GREY);
    const std::string out = testing::internal::GetCapturedStderr();
    log_enable_error(false);

    std::vector<std::string> headers;
    // Collects each header from "light " to the end of its line, and restarts the search one
    // character further on so that the same match is not found again.
    for (size_t at = out.find("light "); at != std::string::npos; at = out.find("light ", at + 1))
        headers.push_back(out.substr(at, out.find('\n', at) - at));
    // Three edits give five traces. The first diffuse edit traces its filling; the second traces
    // its filling and its merge; the ambient edit does the same under its own number. That makes 1
    // + 2 + 2, with 1 standing for diffuse and 0 for ambient.
    EXPECT_EQ(headers, std::vector<std::string>({"light 1:", "light 1:", "light 1:", "light 0:",
                                                 "light 0:"}));
    // The first trace: the old diffuse colour of a new material and the new one (red).
    EXPECT_EQ(out.substr(0, out.find("error:   light", 1)),
              "error:   light 1:\n"
              "error:     0.800000 1.000000\n"
              "error:     0.800000 0.000000\n"
              "error:     0.800000 0.000000\n"
              "error:     1.000000 1.000000\n");
}

TEST(ModelUndoMaterial, ColourUndoRestoresOnlyTheKindsRecorded)
{
    Model m;
    buildFixture(m);
    float ambient[4], diffuse[4], specular[4];
    // The originals are read before any edit, as they are what undo must bring back. For diffuse
    // that means the colour from before RED, although the later edit's old value was RED.
    m.getTextureAmbient(2, ambient);
    m.getTextureDiffuse(2, diffuse);
    m.setUndoEnabled(true);
    m.setTextureDiffuse(2, RED);
    m.setTextureDiffuse(2, BLUE);
    m.setTextureAmbient(2, GREY);
    m.operationComplete("colours");
    // With undo disabled the specular edit leaves no record, yet the completed operation can still
    // be undone. A replay that wrote back all four kinds would overwrite this RED.
    m.setUndoEnabled(false);
    m.setTextureSpecular(2, RED);  // not recorded: undo must leave it
    m.undo();

    float got[4];
    m.getTextureAmbient(2, got);
    EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(ambient, ambient + 4));
    m.getTextureDiffuse(2, got);
    EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(diffuse, diffuse + 4));
    m.getTextureSpecular(2, specular);
    EXPECT_EQ(std::vector<float>(specular, specular + 4), std::vector<float>(RED, RED + 4));
}

// Group materials, colours, coordinates, shininess and names are not replayed while an
// animation is shown; the clamp flags are.
TEST(ModelUndoMaterial, ReplayDuringAnimationChangesOnlyClamps)
{
    Model m;
    buildFixture(m);
    m.setUndoEnabled(true);
    m.setGroupTextureId(1, 2);
    m.setTextureAmbient(0, RED);
    m.setTextureName(0, "changed");
    m.setTextureSClamp(0, true);
    m.operationComplete("edits");
    // Taken after the edits and before the undo, so it describes the state that a replay with no
    // effect would leave.
    const std::string edited = undo_harness::snapshot(m).text;

    // The mode is set directly through the harness and put back right after the undo, so only the
    // replay itself runs as if an animation were shown.
    undo_harness::animationMode(m) = Model::ANIMMODE_SKELETAL;
    m.undo();
    undo_harness::animationMode(m) = Model::ANIMMODE_NONE;
    EXPECT_EQ(m.getGroupTextureId(1), 2);
    EXPECT_STREQ(m.getTextureName(0), "changed");
    EXPECT_FALSE(m.getTextureSClamp(0));
    // The clamp is the one change undo took back. Setting it again by hand, without recording,
    // should make the model equal to the edited snapshot.
    m.setUndoEnabled(false);
    m.setTextureSClamp(0, true);  // nothing else was taken back
    EXPECT_EQ(undo_harness::snapshot(m).text, edited);
}

TEST(ModelUndoMaterial, RefusedSettersSendNoRecord)
{
    const float* none = nullptr;
    const struct
    {
        const char* name;
        Model::AnimationMode mode;
        // Returns the setter's own result where it has one that is used. The three name cases
        // return false themselves, so for them the refusal is shown only by the unchanged record
        // count and snapshot.
        std::function<bool(Model&)> edit;
    } cases[] = {
        {"group out of range", Model::ANIMMODE_NONE,
         [](Model& m) { return m.setGroupTextureId(4, 0); }},
        {"material at the count", Model::ANIMMODE_NONE,
         [](Model& m) { return m.setGroupTextureId(0, 3); }},
        {"group material while animated", Model::ANIMMODE_SKELETAL,
         [](Model& m) { return m.setGroupTextureId(0, 1); }},
        {"corner 3", Model::ANIMMODE_NONE, [](Model& m) { return m.setTextureCoords(0, 3, 0, 0); }},
        {"triangle out of range", Model::ANIMMODE_NONE,
         [](Model& m) { return m.setTextureCoords(2, 0, 0, 0); }},
        {"coords while animated", Model::ANIMMODE_FRAME,
         [](Model& m) { return m.setTextureCoords(0, 0, 1, 1); }},
        {"null colour", Model::ANIMMODE_NONE,
         [none](Model& m) { return m.setTextureAmbient(0, none); }},
        {"colour of material out of range", Model::ANIMMODE_NONE,
         [](Model& m) { return m.setTextureDiffuse(3, RED); }},
        {"colour while animated", Model::ANIMMODE_SKELETAL,
         [](Model& m) { return m.setTextureEmissive(0, RED); }},
        {"specular while animated", Model::ANIMMODE_FRAME,
         [](Model& m) { return m.setTextureSpecular(0, RED); }},
        {"shininess out of range", Model::ANIMMODE_NONE,
         [](Model& m) { return m.setTextureShininess(3, 1); }},
        {"shininess while animated", Model::ANIMMODE_SKELETAL,
         [](Model& m) { return m.setTextureShininess(0, 1); }},
        {"null name", Model::ANIMMODE_NONE,
         [](Model& m) { m.setTextureName(0, nullptr); return false; }},
        {"name out of range", Model::ANIMMODE_NONE,
         [](Model& m) { m.setTextureName(3, "x"); return false; }},
        {"name while animated", Model::ANIMMODE_FRAME,
         [](Model& m) { m.setTextureName(0, "x"); return false; }},
        {"s clamp out of range", Model::ANIMMODE_NONE,
         [](Model& m) { return m.setTextureSClamp(3, true); }},
        {"t clamp out of range", Model::ANIMMODE_SKELETAL,
         [](Model& m) { return m.setTextureTClamp(3, true); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model m;
        buildFixture(m);
        m.setUndoEnabled(true);
        const std::string before = undo_harness::snapshot(m).text;
        // The mode is changed after the first snapshot and put back before the second, so the mode
        // itself cannot make the two texts differ.
        undo_harness::animationMode(m) = c.mode;
        const int records = ModelUndo::s_allocated;
        EXPECT_FALSE(c.edit(m));
        EXPECT_EQ(ModelUndo::s_allocated, records);
        undo_harness::animationMode(m) = Model::ANIMMODE_NONE;
        EXPECT_EQ(undo_harness::snapshot(m).text, before);
    }
}

TEST(ModelUndoMaterial, ClampsAreRecordedDuringAnimation)
{
    Model m;
    buildFixture(m);
    m.setUndoEnabled(true);
    undo_harness::animationMode(m) = Model::ANIMMODE_SKELETAL;
    // Unlike the other setters, the clamp setters succeed while an animation is shown, and they
    // must record as well, or the undo below would have nothing to take back.
    EXPECT_TRUE(m.setTextureSClamp(0, true));
    EXPECT_TRUE(m.setTextureTClamp(0, true));
    m.operationComplete("clamps");
    m.undo();  // replays the t change, then the s change, in any mode
    EXPECT_FALSE(m.getTextureSClamp(0));
    EXPECT_FALSE(m.getTextureTClamp(0));
    m.redo();
    EXPECT_TRUE(m.getTextureSClamp(0));
    EXPECT_TRUE(m.getTextureTClamp(0));
    undo_harness::animationMode(m) = Model::ANIMMODE_NONE;
}

// ---- records on their own --------------------------------------------------------

TEST(ModelUndoMaterial, SizesCountEntries)
{
    MU_SetLightProperties light;
    // Material 1 is given two kinds of colour but takes up one entry, so the size grows with the
    // number of materials and not with the number of colours.
    light.setLightProperties(0, MU_SetLightProperties::LIGHT_DIFFUSE, RED, BLUE);
    light.setLightProperties(1, MU_SetLightProperties::LIGHT_AMBIENT, RED, BLUE);
    light.setLightProperties(1, MU_SetLightProperties::LIGHT_SPECULAR, RED, BLUE);
    EXPECT_EQ(light.size(), 280u);  // two materials

    MU_SetTextureCoords coords;
    // The arguments are triangle, corner, new s and t, then old s and t. The third call repeats
    // corner 1 of triangle 3 and adds no entry, which leaves three: 20 + 3 * 24 = 92.
    coords.addTextureCoords(3, 1, 0, 0, 0, 0);
    coords.addTextureCoords(1, 2, 0, 0, 0, 0);
    coords.addTextureCoords(3, 1, 1, 1, 0, 0);  // held corner
    coords.addTextureCoords(3, 0, 0, 0, 0, 0);
    EXPECT_EQ(coords.size(), 92u);  // three corners

    MU_SetTexture texture;
    // New material first, then the old one. The second call for group 0 continues from the first
    // (its old value 1 is the earlier new value) and updates that entry, so only groups 0 and 3
    // are counted.
    texture.setTexture(0, 1, 2);
    texture.setTexture(0, -1, 1);
    texture.setTexture(3, 0, 1);
    EXPECT_EQ(texture.size(), 8u + 2 * 12u);

    MU_SetShininess shininess;
    // Two changes of material 2 make one entry, hence a single 12 on top of the fixed 8.
    shininess.setShininess(2, 1.0f, 0.0f);
    shininess.setShininess(2, 3.0f, 1.0f);
    EXPECT_EQ(shininess.size(), 8u + 12u);

    MU_SetTextureName name;
    name.setTextureName(1, "new", "old");
    EXPECT_EQ(name.size(), 16u);
    MU_SetMaterialClamp clamp;
    clamp.setMaterialClamp(1, true, true, false);
    EXPECT_EQ(clamp.size(), 12u);
}

TEST(ModelUndoMaterial, CombineTakesOnlyItsOwnKind)
{
    MU_SetTexture texture;
    MU_SetTextureCoords coords;
    MU_SetLightProperties light;
    MU_SetShininess shininess;
    MU_SetTextureName name;
    MU_SetMaterialClamp clamp;
    MU_SetMaterialClamp otherClamp;
    MU_NoOp noop;
    name.setTextureName(1, "b", "a");
    clamp.setMaterialClamp(1, true, true, false);
    otherClamp.setMaterialClamp(1, true, false, true);

    // Every record is tried against null, a no-op and the five others, 30 ordered pairs in all,
    // because combine has to refuse from either side. Pairs of the same class are checked
    // separately below.
    ModelUndo* const records[] = {&texture, &coords, &light, &shininess, &name, &clamp};
    for (ModelUndo* r : records)
    {
        EXPECT_FALSE(r->combine(nullptr));
        EXPECT_FALSE(r->combine(&noop));
        for (ModelUndo* o : records)
        {
            if (o == r)
                continue;
            EXPECT_FALSE(r->combine(o)) << typeid(*r).name() << " took " << typeid(*o).name();
        }
    }
    EXPECT_FALSE(clamp.combine(&otherClamp));  // clamp records never merge

    MU_SetTextureName sameMaterial;
    sameMaterial.setTextureName(1, "c", "b");
    MU_SetTextureName otherMaterial;
    otherMaterial.setTextureName(2, "c", "b");
    // The refused merge comes first and must leave the record untouched, since the same record is
    // merged and replayed afterwards.
    EXPECT_FALSE(name.combine(&otherMaterial));
    // The rename from "a" to "b" takes in the one from "b" to "c" and becomes "a" to "c".
    EXPECT_TRUE(name.combine(&sameMaterial));

    // The merged rename restores the first old name and makes the last new one.
    Model m;
    buildFixture(m);
    // The record is applied straight to the model, outside its undo history, so the result depends
    // on this record alone.
    name.redo(&m);
    EXPECT_STREQ(m.getTextureName(1), "c");
    name.undo(&m);
    EXPECT_STREQ(m.getTextureName(1), "a");
}

// A held corner keeps its first old coordinates; corners replay in ascending order.
TEST(ModelUndoMaterial, CoordinateRecordKeepsTheFirstOldValues)
{
    MU_SetTextureCoords coords;
    coords.addTextureCoords(1, 1, 0.5f, 0.25f, 0.0f, 0.125f);
    // Created on the heap because it is given up through release(). A successful combine leaves
    // that duty with the caller.
    MU_SetTextureCoords* newer = new MU_SetTextureCoords;
    // Corner (1, 1) is already held, so its new values replace 0.5, 0.25 while its old values 0.5,
    // 0.25 are dropped in favour of 0, 0.125. Corner (0, 2) is not held and becomes a second
    // entry.
    newer->addTextureCoords(1, 1, 0.75f, 1.0f, 0.5f, 0.25f);
    newer->addTextureCoords(0, 2, 0.375f, 0.625f, 0.0f, 0.0f);
    EXPECT_TRUE(coords.combine(newer));
    newer->release();
    // Checked after the newer record has been released: the merged record must hold both corners
    // itself, 20 + 2 * 24 = 68.
    EXPECT_EQ(coords.size(), 20u + 2 * 24u);

    Model m;
    buildFixture(m);
    coords.redo(&m);
    float s = 0, t = 0;
    // Stops the test if the corner cannot be read, as s and t would then hold no meaningful result
    // to compare.
    ASSERT_TRUE(m.getTextureCoords(1, 1, s, t));
    EXPECT_EQ(s, 0.75f);
    EXPECT_EQ(t, 1.0f);
    ASSERT_TRUE(m.getTextureCoords(0, 2, s, t));
    EXPECT_EQ(s, 0.375f);
    coords.undo(&m);
    ASSERT_TRUE(m.getTextureCoords(1, 1, s, t));
    // The coordinates from before the first edit; 0.5 and 0.25 here would mean that the merge had
    // kept the later old values.
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.125f);
}

}  // namespace

// A setter given the value the material already has still sends its record; the record and
// its replay change nothing.
TEST(ModelUndoMaterial, UnchangedValuesRecordNoOps)
{
    // Builds an ordinary case and then sets its noOp flag, which marks an edit that leaves the
    // model as it found it.
    auto noOp = [](const char* name, std::function<void(Model&)> edit) {
        undo_harness::Case c{name, buildFixture, std::move(edit)};
        c.noOp = true;
        return c;
    };
    expectRoundTrips({
        noOp("same group material", [](Model& m) { m.setGroupTextureId(2, m.getGroupTextureId(2)); }),
        noOp("same shininess",
             [](Model& m) {
                 // The current value is read back through the getter, so the case holds whatever
                 // number the fixture gives the material.
                 float s = 0;
                 m.getTextureShininess(1, s);
                 m.setTextureShininess(1, s);
             }),
        noOp("same diffuse colour",
             [](Model& m) {
                 float c[4];
                 m.getTextureDiffuse(0, c);
                 m.setTextureDiffuse(0, c);
             }),
        noOp("same name", [](Model& m) { m.setTextureName(2, m.getTextureName(2)); }),
        noOp("same clamp", [](Model& m) { m.setTextureTClamp(1, m.getTextureTClamp(1)); }),
        noOp("changed and changed back",
             [](Model& m) {
                 // Both renames concern material 1 and merge, so the record left has "blue" as its
                 // old and its new name.
                 m.setTextureName(1, "steel");
                 m.setTextureName(1, "blue");
             }),
    });
}

// Index shifts across operations: the renamed material moves down when the one before it goes.
TEST(ModelUndoMaterial, EditsAcrossAMaterialDeletionReplayInSequence)
{
    // Renaming gives material 2 the name "moss"; deleting material 1 moves it to index 1 and makes
    // the groups 0, -1, -1, 1. The colour and group edits then mean "moss" by index 1, and
    // deleting material 0 moves it to 0 with the groups at -1, 0, -1, 0. Each index is valid only
    // at its own point in the sequence, so replaying a step out of turn would change another
    // material or none.
    undo_harness::expectSequence({"rename, delete before it, recolour, regroup",
                                  buildFixture,
                                  {
                                      {"rename material 2", [](Model& m) { m.setTextureName(2, "moss"); }},
                                      {"delete material 1", [](Model& m) { m.deleteTexture(1); }},
                                      {"colour material 1", [](Model& m) { m.setTextureAmbient(1, GREY); }},
                                      {"group 1 to material 1", [](Model& m) { m.setGroupTextureId(1, 1); }},
                                      {"delete material 0", [](Model& m) { m.deleteTexture(0); }},
                                  }});
}
