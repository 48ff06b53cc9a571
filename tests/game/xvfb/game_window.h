#ifndef KORVANADE_TESTS_GAME_XVFB_GAME_WINDOW_H
#define KORVANADE_TESTS_GAME_XVFB_GAME_WINDOW_H

// The game's own 640 by 480 window on a real X server, made by the video set-up, with the game
// object, its arena and fonts, in the build's run folder beside its data.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gameloop.h"
#include "tests/game/title_frame.h"

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The back buffer's picture; once read, the buffers are flipped.
    void read_back_buffer();

    std::filesystem::path previous;
    std::unique_ptr<GameLoop> game;
    title_frame::Picture picture;
};

namespace game_window {

// Writes the picture as name.png into the build's folder of test frames, for viewing.
void save_png(title_frame::Picture const& picture, std::string const& name);

}  // namespace game_window

#endif
