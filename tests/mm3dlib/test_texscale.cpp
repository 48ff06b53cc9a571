/*
 * Checks the scaler that brings image sides to powers of two: which sizes need it, which target
 * size it picks, which source pixels it samples and what it refuses. Images come from numbered(),
 * whose bytes encode their own position, so a scaled byte tells which source pixel it was copied
 * from. On success texture_scale_auto replaces the width and height passed to it, and the tests
 * release the returned buffers with delete[].
 */
#include "mm3dlib/texscale.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace
{

// An image whose every byte tells its pixel and channel: pixel p, channel c holds p * 4 + c.
std::vector<unsigned char> numbered(int width, int height, int bpp)
{
    std::vector<unsigned char> data(static_cast<size_t>(width) * height * bpp);
    // The cast wraps at 256, so a byte identifies its pixel only up to pixel 63 (63 * 4 + 3 =
    // 255).
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>((i / bpp) * 4 + i % bpp);
    return data;
}

TEST(TexScale, NeedScale)
{
    struct Case { unsigned w, h; bool need; };
    // A zero side counts as needing no scaling, while a single side off a power of two is enough
    // to need it.
    const Case cases[] = {
        {256, 256, false}, {0, 0, false}, {1, 1, false}, {0, 64, false}, {2048, 4096, false},
        {3, 4, true},      {4, 3, true},  {1000, 1, true}, {2048, 300, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(texture_scale_need_scale(c.w, c.h), c.need);
    }
}

TEST(TexScale, AutoPicksNearestPowerOfTwo)
{
    struct Case { int w, h, newW, newH; };
    // Sizes midway between two powers go down: 3 to 2, 6 to 4, 12 to 8, 768 to 512.
    const Case cases[] = {
        {3, 5, 2, 4},     {1000, 1, 1024, 1}, {2048, 300, 2048, 256}, {6, 12, 4, 8},
        {768, 7, 512, 8}, {1500, 3, 1024, 2}, {3000, 1, 1024, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        std::vector<unsigned char> src = numbered(c.w, c.h, 3);
        // Copies, because the call overwrites both with the new size.
        int w = c.w;
        int h = c.h;
        unsigned char* scaled = texture_scale_auto(src.data(), Texture::FORMAT_RGB, w, h);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(w, c.newW);
        EXPECT_EQ(h, c.newH);
        EXPECT_FALSE(texture_scale_need_scale(w, h));
        delete[] scaled;
    }
}

// Source column (or row) of each target column for a one-row (one-column) image.
std::vector<int> sampledColumns(int oldSize, int newSize, bool rows)
{
    std::vector<unsigned char> src = numbered(rows ? 1 : oldSize, rows ? oldSize : 1, 3);
    unsigned char* scaled = rows
        ? texture_scale_size(src.data(), Texture::FORMAT_RGB, 1, oldSize, 1, newSize)
        : texture_scale_size(src.data(), Texture::FORMAT_RGB, oldSize, 1, newSize, 1);
    std::vector<int> out;
    // Channel 0 of source pixel p holds p * 4, so dividing by 4 gives p back.
    for (int i = 0; i < newSize; ++i)
        out.push_back(scaled[i * 3] / 4);
    delete[] scaled;
    return out;
}

TEST(TexScale, NearestNeighbourSampling)
{
    // Target i samples i * 7 / 8 + 0.5 with the fraction cut off: i = 4 gives 4.0 and i = 5 gives
    // 4.875, so source 4 appears twice.
    EXPECT_EQ(sampledColumns(7, 8, false), std::vector<int>({0, 1, 2, 3, 4, 4, 5, 6}));
    EXPECT_EQ(sampledColumns(5, 4, false), std::vector<int>({0, 1, 3, 4}));
    EXPECT_EQ(sampledColumns(7, 8, true), std::vector<int>({0, 1, 2, 3, 4, 4, 5, 6}));
    // Upscaling beyond twice the size stays inside the source.
    EXPECT_EQ(sampledColumns(2, 8, false), std::vector<int>({0, 0, 1, 1, 1, 1, 1, 1}));
}

TEST(TexScale, KeepsEveryChannel)
{
    struct Case { Texture::Format_e format; int bpp; };
    for (const Case& c : {Case{Texture::FORMAT_RGB, 3}, Case{Texture::FORMAT_RGBA, 4}})
    {
        SCOPED_TRACE(c.bpp);
        std::vector<unsigned char> src = numbered(3, 3, c.bpp);
        int w = 3;
        int h = 3;
        unsigned char* scaled = texture_scale_auto(src.data(), c.format, w, h);
        ASSERT_EQ(w, 2);
        ASSERT_EQ(h, 2);
        // 3 -> 2 samples source indices 0 and 2 (1.5 + 0.5).
        const int sourcePixel[4] = {0, 2, 6, 8};
        // Source row 2 begins at pixel 6, hence 6 and 8 in the second target row.
        for (int p = 0; p < 4; ++p)
            for (int ch = 0; ch < c.bpp; ++ch)
                EXPECT_EQ(scaled[p * c.bpp + ch], sourcePixel[p] * 4 + ch);
        delete[] scaled;
    }
}

TEST(TexScale, RefusesWhatItCannotBuildWithoutThrowing)
{
    std::vector<unsigned char> src = numbered(3, 5, 4);
    struct Case { unsigned char* data; int ow, oh, nw, nh; };
    const Case cases[] = {
        {src.data(), 3, 5, INT_MAX, INT_MAX},  // too large to allocate
        {nullptr, 3, 5, 2, 4},                 // nothing to sample
        {src.data(), 0, 5, 2, 4},              // empty source
        {src.data(), 3, 5, -2, 4},             // negative size
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nw << "x" << c.nh);
        unsigned char* scaled = nullptr;
        // Assigning inside the macro lets one call show both that nothing was thrown and that the
        // result is null.
        EXPECT_NO_THROW(scaled = texture_scale_size(c.data, Texture::FORMAT_RGBA, c.ow, c.oh,
                                                    c.nw, c.nh));
        EXPECT_EQ(scaled, nullptr);
    }

    int w = 3;
    int h = 5;
    EXPECT_EQ(texture_scale_auto(nullptr, Texture::FORMAT_RGB, w, h), nullptr);
    EXPECT_EQ(w, 3);  // sizes stay those of the unscaled image
    EXPECT_EQ(h, 5);
}

}  // namespace
