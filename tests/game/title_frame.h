#ifndef KORVANADE_TESTS_GAME_TITLE_FRAME_H
#define KORVANADE_TESTS_GAME_TITLE_FRAME_H

// Frames of the title screen as the game composes them, read back as pictures: for the tests that
// render the title off screen and in the game's window. Header only, so both test binaries use it.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "titlescreen.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace title_frame {

const int W = 640;
const int H = 480;

// The 3D pass with lighting off, then the overlay with its 640 by 480 projection and no depth test;
// both matrices and the depth test are as before afterwards.
inline void compose(TitleScreen& title)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    title.draw();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    title.draw2d();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

struct Pixel {
    int r, g, b;
};

inline bool white(Pixel p)
{
    return p.r > 220 && p.g > 220 && p.b > 220;
}

// A 640 by 480 RGB picture of the read buffer, addressed in overlay units (origin bottom left).
class Picture {
public:
    void read() { glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()); }

    Pixel at(int x, int y) const
    {
        const unsigned char* p = &pixels[3 * (y * W + x)];
        return {p[0], p[1], p[2]};
    }

    // Mean of one channel (0 red, 1 green, 2 blue) over the rectangle [x0, x1) x [y0, y1).
    double mean(int x0, int y0, int x1, int y1, int channel) const
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += pixels[3 * (y * W + x) + channel];
        return sum / ((x1 - x0) * (y1 - y0));
    }

    // Pixels of the rectangle [x0, x1) x [y0, y1) for which the test holds.
    template <class F>
    int count(int x0, int y0, int x1, int y1, F test) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }

    // Written as name.ppm into the folder KORVANADE_TITLE_FRAMES names, when it is set.
    void save(const std::string& name) const
    {
        const char* folder = std::getenv("KORVANADE_TITLE_FRAMES");
        if (!folder)
            return;
        FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n%d %d\n255\n", W, H);
        for (int y = H - 1; y >= 0; --y)
            std::fwrite(&pixels[3 * y * W], 1, 3 * W, f);
        std::fclose(f);
    }

private:
    std::vector<unsigned char> pixels = std::vector<unsigned char>(3 * W * H);
};

}  // namespace title_frame

#endif
