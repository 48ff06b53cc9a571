// The sky pictures are stored for where the texture loader puts a PNG's rows: its top row at t = 0,
// with no flip. This pins that.

#include "tests/common/headless_gl.h"

#include "tools/make_data/image.h"

#include "tg7/src/texloaders2d/texloader2d_internal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TextureLoaderRows : public GlTest {};

TEST_F(TextureLoaderRows, the_top_row_of_the_file_is_texture_row_zero)
{
    char folder[] = "/tmp/korvanade_rows_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    std::string const file = std::string(folder) + "/rows.png";
    make_data::Image image(4, 2, make_data::Rgba(0, 0, 1));       // bottom row blue
    for (int x = 0; x < 4; ++x)
        image.set(x, 0, make_data::Rgba(1, 0, 0));                // top row red
    image.set(3, 0, make_data::Rgba(0, 1, 0));                    // but its last texel green
    ASSERT_TRUE(make_data::write_png(image, file));

    bool mipmap = false;
    int width = 0, height = 0, border = 0;
    GLuint const name = tg7::texloader2d_internal(file, mipmap, width, height, border);
    ASSERT_NE(name, 0u);
    std::vector<unsigned char> texels(4 * 2 * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glDeleteTextures(1, &name);
    std::remove(file.c_str());
    ::rmdir(folder);

    EXPECT_EQ(texels[0], 255);                 // (s 0, t 0): red, the file's top left
    EXPECT_EQ(texels[2], 0);
    EXPECT_EQ(texels[3 * 4 + 1], 255);         // (s max, t 0): green, the file's top right
    EXPECT_EQ(texels[4 * 4 + 2], 255);         // t 1: blue, the file's bottom row
    EXPECT_EQ(texels[4 * 4 + 0], 0);
}

}  // namespace
