#include "tests/game/match_fixture.h"

#include <allegro.h>

#include "src/korvanade.h"
#include "src/titlescreen.h"

namespace match_fixture {

void MatchTest::SetUp()
{
    BodiesTest::SetUp();
    // Leaving a match builds the title screen, which reads the game's own scenes and textures.
    folder.reset();
    folder.reset(new arena_fixture::RunFolder(true));
    arena_fixture::install_texture_loader();
    for (int i = 0; i < KEY_MAX; ++i)
        key[i] = 0;
    MatchTestAccess::set_shooters(*game, new MarbleShooter(*game, tg7::Vertex3D(0, 1.75f, 14), 0),
                                  new MarbleShooter(*game, tg7::Vertex3D(0, 1.75f, -14), 180));
    shooter(1).set_human(false);  // as the arena builds it: player 2 is the computer
    shooter(1).set_ai(MarbleShooter::AI_KEEN);
    MatchTestAccess::reset_puck(*game, false);
    MatchTestAccess::game_alpha(*game) = 1.0f;
    MatchTestAccess::state(*game) = GameLoop::PLAY;
    game_srand(1);
}

void MatchTest::TearDown()
{
    delete MatchTestAccess::title(*game);
    MatchTestAccess::title(*game) = nullptr;
    for (int i = 0; i < KEY_MAX; ++i)
        key[i] = 0;
    BodiesTest::TearDown();
}

void MatchTest::update()
{
    ++logic_time;
    MatchTestAccess::processing(*game);
}

void MatchTest::updates(int n)
{
    for (int i = 0; i < n; ++i)
        update();
}

}  // namespace match_fixture
