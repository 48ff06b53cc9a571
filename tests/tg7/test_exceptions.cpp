/*
 * Pins the library's exception family: which bases the classes have and what text what() gives
 * through a base reference. The nested index, dimension and construction errors of the geometry
 * classes must be catchable as exGeneric and must carry its text unchanged.
 */
#include "tg7/src/exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "tg7/src/box3d.h"
#include "tg7/src/rect2d.h"
#include "tg7/src/vertex.h"

TEST(Exceptions, FamilyTextsAndBases)
{
    static_assert(std::is_base_of<std::exception, tg7::exGeneric>::value, "exGeneric is a standard exception");
    static_assert(std::is_base_of<tg7::exGeneric, tg7::exInternalError>::value, "");

    EXPECT_STREQ(tg7::exGeneric().what(), "tg7 library generic");
    EXPECT_STREQ(tg7::exInternalError().what(), "tg7 library internal error");

    try {
        throw tg7::exInternalError();
    } catch (std::exception const& e) {
        // Caught by reference to the base, so the text must come from the thrown class through the
        // virtual what().
        EXPECT_STREQ(e.what(), "tg7 library internal error");
    }
}

TEST(Exceptions, NestedClassesAreCaughtAsGenericWithTheGenericText)
{
    auto const caught_text = [](auto thrower) -> std::string {
        try {
            thrower();
        } catch (tg7::exGeneric const& e) {
            // The text is copied into a std::string before the exception object goes away at the
            // end of the handler.
            return e.what();
        }
        // Differs from the expected text, so a thrower that returns normally fails the comparison.
        return "nothing thrown";
    };
    EXPECT_EQ(caught_text([] { throw tg7::Vertex::exInvalidIndex(); }), "tg7 library generic");
    EXPECT_EQ(caught_text([] { throw tg7::Vertex::exDiffDimensions(); }), "tg7 library generic");
    EXPECT_EQ(caught_text([] { throw tg7::Vertex::exBadConstruction(); }), "tg7 library generic");
    EXPECT_EQ(caught_text([] { throw tg7::Rect2D::exInvalidIndex(); }), "tg7 library generic");
    EXPECT_EQ(caught_text([] { throw tg7::Box3D::exInvalidIndex(); }), "tg7 library generic");
}
