// The root menu: rolling with wrap-around, the growing and shrinking item update by update,
// confirming, and which items it draws at which vertical size.

#include "rootmenu.h"

#include "tests/common/headless_gl.h"
#include "tests/game/title_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Drives a root menu through rolls, updates and confirmations, and compares its state and its
// drawn quads with expected values. One scale between 0 and 1 carries the animation: a roll sets
// it to 0, updates raise it by 0.1 to 1, and after confirm(true) they lower it to 0, where the
// menu is done. The struct reads that scale and the index of the outgoing item for the tests. The
// state tests need no fonts; the drawing tests load them and capture the primitives that draw()
// emits.
struct RootMenuTestAccess {
    static float scale(const RootMenu& r) { return r.choice_scale; }
    static int old_choice(const RootMenu& r) { return r.old_choice; }
};

namespace {

using A = RootMenuTestAccess;

// Tests refer to these by index: 0 is "New Game", where a menu starts, 1 is "Options" and 4 is the
// last item, reached by rolling back from 0.
std::string five_items[] = {"New Game", "Options", "About", "Quit", "Special Options"};

class RootMenuTest : public ::testing::Test {
protected:
    std::unique_ptr<GameLoop> game = ArenaTestAccess::unloaded_game();
    // The menu is built from *game, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    RootMenu menu{*game, std::begin(five_items), std::end(five_items)};

    void run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            menu.processing();
    }
};

TEST_F(RootMenuTest, StartsAtTheFirstItemAtFullSize)
{
    EXPECT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[4], "Special Options");
    EXPECT_EQ(menu.get_current(), 0);
    EXPECT_EQ(A::old_choice(menu), 0);
    EXPECT_EQ(A::scale(menu), 1.0f);
    EXPECT_FALSE(menu.done());
    std::string four[] = {"a", "b", "c", "d"};
    // A shorter range gives a shorter menu, so the size comes from the iterators and is not fixed
    // at five.
    EXPECT_EQ(RootMenu(*game, four, four + 4).size(), 4u);
}

TEST_F(RootMenuTest, RollingWrapsBothWays)
{
    struct Step {
        bool next;
        int current;
    };
    // Starting at 0, the steps go back to 4 and 3, then forward over 4, 0 and 1, and back to 0, so
    // the wrap is crossed once each way.
    const Step steps[] = {{false, 4}, {false, 3}, {true, 4}, {true, 0}, {true, 1}, {false, 0}};
    int previous = 0;
    for (const Step& s : steps) {
        if (s.next)
            menu.next();
        else
            menu.prev();
        EXPECT_EQ(menu.get_current(), s.current);
        // The outgoing item is the one current before this roll, even though no update ran in
        // between to finish the earlier roll.
        EXPECT_EQ(A::old_choice(menu), previous);
        EXPECT_EQ(A::scale(menu), 0.0f);
        previous = s.current;
    }
}

TEST_F(RootMenuTest, SetCurrentAcceptsOnlyItems)
{
    struct Case {
        int asked;
        int current;
    };
    // An index outside 0 to 4 leaves the choice as it was: 5 and -1 keep the 4 set before, and 100
    // keeps the 2.
    const Case cases[] = {{4, 4}, {5, 4}, {-1, 4}, {0, 0}, {2, 2}, {100, 2}};
    // The roll puts the scale at 0 while the outgoing item is 0, a state in which any restart or
    // reset by set_current() would differ from a fresh menu's.
    menu.next();
    for (const Case& c : cases) {
        menu.set_current(c.asked);
        EXPECT_EQ(menu.get_current(), c.current) << c.asked;
        EXPECT_EQ(A::scale(menu), 0.0f);  // scale and outgoing item are left alone
        EXPECT_EQ(A::old_choice(menu), 0);
    }
}

// A full grow or shrink takes 10 updates of 0.1.
TEST_F(RootMenuTest, ItemsGrowAndShrinkInTenUpdates)
{
    menu.next();
    // Two updates more than needed show that the scale stops at 1.
    for (int update = 1; update <= 12; ++update) {
        menu.processing();
        const float expected = std::min(1.0f, 0.1f * update);
        EXPECT_NEAR(A::scale(menu), expected, 1e-6f) << update;
    }
    // Exact equality matters here: ten float additions of 0.1 do not give exactly 1, so the scale
    // has to be clamped.
    EXPECT_EQ(A::scale(menu), 1.0f);

    menu.confirm(true);
    for (int update = 1; update <= 10; ++update) {
        EXPECT_FALSE(menu.done()) << update;
        menu.processing();
        EXPECT_NEAR(A::scale(menu), std::max(0.0f, 1.0f - 0.1f * update), 1e-6f) << update;
    }
    EXPECT_EQ(A::scale(menu), 0.0f);
    EXPECT_TRUE(menu.done());
    // Further updates must neither push the scale below 0 nor undo the done state.
    run(5);
    EXPECT_TRUE(menu.done());

    // Taking back the confirmation ends the done state at once, while the scale is still 0. The
    // item then grows back over ten updates, and -1 means that no outgoing item is left.
    menu.confirm(false);
    EXPECT_FALSE(menu.done());
    EXPECT_EQ(A::old_choice(menu), -1);
    run(10);
    EXPECT_EQ(A::scale(menu), 1.0f);
}

TEST_F(RootMenuTest, DoneBecomesTrueOnTheUpdateTheItemVanishes)
{
    menu.confirm(true);
    // Nine updates leave a scale of about 0.1, so the item is still visible and the menu is not
    // yet done.
    run(9);
    EXPECT_FALSE(menu.done());
    EXPECT_GT(A::scale(menu), 0.0f);
    menu.processing();
    EXPECT_TRUE(menu.done());
}

// A roll while confirmed changes the item about to open, and makes it done at once.
TEST_F(RootMenuTest, RollWhileConfirmedIsDoneAtOnce)
{
    menu.confirm(true);
    run(3);
    // Three updates have brought the scale to 0.7; the roll sets it to 0, and a confirmed menu
    // with a scale of 0 counts as done.
    menu.next();
    EXPECT_TRUE(menu.done());
    EXPECT_EQ(menu.get_current(), 1);
}

TEST_F(RootMenuTest, ConfirmFalseMidRollDropsTheOutgoingItem)
{
    menu.next();
    run(4);
    // Only the outgoing item is dropped. The growth goes on from 0.4, so the next update gives
    // 0.5.
    menu.confirm(false);
    EXPECT_EQ(A::old_choice(menu), -1);
    EXPECT_NEAR(A::scale(menu), 0.4f, 1e-6f);
    menu.processing();
    EXPECT_NEAR(A::scale(menu), 0.5f, 1e-6f);
}

// ---- drawing

class RootMenuDrawTest : public GlTest {
protected:
    void SetUp() override
    {
        // The base class comes first, then the overlay and fonts. The game and menu members
        // already exist by now, so building a menu must not depend on loaded fonts.
        GlTest::SetUp();
        title_fixture::set_overlay();
        title_fixture::load_fonts(*game);
    }

    std::unique_ptr<GameLoop> game = ArenaTestAccess::unloaded_game();
    std::unique_ptr<RootMenu> menu{new RootMenu(*game, std::begin(five_items), std::end(five_items))};

    // The glyph quads of an item drawn at full size where the root menu draws it.
    std::vector<title_fixture::Primitive> full_item(const std::string& name)
    {
        return title_fixture::capture([&] {
            glPushMatrix();
            // The position and the factor 0.8 have to match what the root menu uses for a
            // full-size item, or all heights compared against this reference are off.
            glTranslatef(320.0f, 48.0f, 0.0f);
            glScalef(0.8f, 0.8f, 1.0f);
            game->draw_text_center(name, 0.0f, 0.0f, 8, GameLoop::FT_MAIN);
            glPopMatrix();
        });
    }

    static std::vector<float> heights(const std::vector<title_fixture::Primitive>& ps, std::size_t from,
                                      std::size_t to)
    {
        std::vector<float> h;
        for (std::size_t i = from; i < to; ++i) {
            // The bounds start far outside any screen coordinate, so the first vertex replaces
            // both. A primitive needs at least one vertex for its height to make sense.
            float lo = 1e9f, hi = -1e9f;
            for (const auto& v : ps[i].vertices) {
                lo = std::min(lo, v.y - 48.0f);
                hi = std::max(hi, v.y - 48.0f);
            }
            h.push_back(hi - lo);
        }
        return h;
    }

    // Every quad of part [from, to) of drawn has the height of the matching full-size quad times s.
    static void expect_scaled(const std::vector<title_fixture::Primitive>& drawn, std::size_t from,
                              const std::vector<title_fixture::Primitive>& full, float s)
    {
        // This keeps heights() within the captured list. A failure here returns only from this
        // helper, and the calling test carries on.
        ASSERT_LE(from + full.size(), drawn.size());
        const std::vector<float> got = heights(drawn, from, from + full.size());
        const std::vector<float> want = heights(full, 0, full.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i] * s, 1e-3f) << "quad " << i;
    }
};

TEST_F(RootMenuDrawTest, OnlyTheCurrentItemAfterConstruction)
{
    const auto full = full_item("New Game");
    // Without this check, two empty captures would match and the test would pass with nothing
    // drawn.
    ASSERT_FALSE(full.empty());
    const auto drawn = title_fixture::capture([&] { menu->draw(); });
    ASSERT_EQ(drawn.size(), full.size());
    expect_scaled(drawn, 0, full, 1.0f);
}

TEST_F(RootMenuDrawTest, ARollDrawsTheOutgoingItemFlatteningAndTheIncomingGrowing)
{
    const auto outgoing = full_item("New Game");
    const auto incoming = full_item("Options");
    menu->next();
    for (int i = 0; i < 3; ++i)
        menu->processing();
    const auto drawn = title_fixture::capture([&] { menu->draw(); });
    ASSERT_EQ(drawn.size(), outgoing.size() + incoming.size());
    // After three updates the incoming item stands at 0.3 and the outgoing one at 1 - 0.3 = 0.7.
    // The outgoing quads come first in the capture, so the incoming ones start at outgoing.size().
    expect_scaled(drawn, 0, outgoing, 0.7f);
    expect_scaled(drawn, outgoing.size(), incoming, 0.3f);

    menu->confirm(false);
    const auto without_outgoing = title_fixture::capture([&] { menu->draw(); });
    ASSERT_EQ(without_outgoing.size(), incoming.size());
    expect_scaled(without_outgoing, 0, incoming, 0.3f);
}

TEST_F(RootMenuDrawTest, NothingOnceTheConfirmedItemHasVanished)
{
    menu->confirm(true);
    for (int i = 0; i < 4; ++i)
        menu->processing();
    const auto full = full_item("New Game");
    const auto shrinking = title_fixture::capture([&] { menu->draw(); });
    ASSERT_EQ(shrinking.size(), full.size());  // no outgoing item while confirmed
    // Four updates after confirming leave 1 - 4 * 0.1 = 0.6; the six below bring it to 0, where
    // draw() must emit nothing at all.
    expect_scaled(shrinking, 0, full, 0.6f);
    for (int i = 0; i < 6; ++i)
        menu->processing();
    EXPECT_TRUE(title_fixture::capture([&] { menu->draw(); }).empty());
}

}  // namespace
