/*
 * Checks how a colour gets its four components: from separate values, from an array with a count,
 * or, when built with no arguments, from OpenGL's current colour. Only the last kind needs a
 * context, so those tests use the GlTest fixture. expect_rgba() reads the components through get()
 * in the order r, g, b, a.
 */
#include "tg7/src/color.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "tests/common/headless_gl.h"
#include "tg7/src/exceptions.h"

using tg7::Color;

namespace {

void expect_rgba(Color const& c, float r, float g, float b, float a)
{
    GLfloat const* p = c.get();
    EXPECT_FLOAT_EQ(p[0], r);
    EXPECT_FLOAT_EQ(p[1], g);
    EXPECT_FLOAT_EQ(p[2], b);
    EXPECT_FLOAT_EQ(p[3], a);
}

}  // namespace

TEST(Color, ConstructorsFillRgbaWithOpaqueDefaultAlpha)
{
    expect_rgba(Color(0.5f, 0.5f, 0.5f), 0.5f, 0.5f, 0.5f, 1);
    expect_rgba(Color(0.1f, 0.2f, 0.3f, 0.4f), 0.1f, 0.2f, 0.3f, 0.4f);
    float const c[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.9f};
    // With a count of 3 the fourth array value is ignored and alpha becomes 1, not 0.4.
    expect_rgba(Color(c, 3), 0.1f, 0.2f, 0.3f, 1);
    expect_rgba(Color(c, 4), 0.1f, 0.2f, 0.3f, 0.4f);
}

TEST(Color, OnlyThreeOrFourComponentsAndTheErrorIsOutsideTheFamily)
{
    // Neither a handler for exGeneric nor one for std::exception catches this error; it has to be
    // named.
    static_assert(!std::is_base_of<tg7::exGeneric, Color::exInvalidConstruction>::value, "");
    static_assert(!std::is_base_of<std::exception, Color::exInvalidConstruction>::value, "");
    float const c[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    for (unsigned int n : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE(n);
        EXPECT_THROW(Color(c, n), Color::exInvalidConstruction);
    }
}

TEST(Color, AccessorsAreReferencesIntoTheComponents)
{
    Color c(0, 0, 0);
    c.r() = 0.25f;
    c.g() = 0.5f;
    c.b() = 0.75f;
    c.a() = 0.125f;
    expect_rgba(c, 0.25f, 0.5f, 0.75f, 0.125f);
    Color const& k = c;
    EXPECT_EQ(k.a(), 0.125f);
    // Equal addresses prove that r() refers to the stored component and not to a copy.
    EXPECT_EQ(&k.r(), c.get());
}

using ColorGl = GlTest;

TEST_F(ColorGl, DefaultConstructionReadsTheCurrentColour)
{
    glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
    expect_rgba(Color(), 0.25f, 0.5f, 0.75f, 0.5f);

    // A round trip: one colour sets OpenGL's current colour and a default-built one reads it back.
    Color(1, 0, 0.5f, 1).gl_specify_primary();
    expect_rgba(Color(), 1, 0, 0.5f, 1);
}
