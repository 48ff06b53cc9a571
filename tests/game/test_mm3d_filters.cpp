// The model file filters the start-up registers, and a game model read through them.

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "mm3d_filters.h"
#include "mm3dlib/filtermgr.h"
#include "mm3dlib/model.h"
#include "tests/game/game_content.h"

TEST(ModelFilters, StartUpRegistersTheMm3dFilterBeforeTheMs3dFilter)
{
    FilterManager::release();
    EXPECT_EQ(std_filters_init(), 0);
    EXPECT_EQ(FilterManager::getInstance()->getAllReadTypes(), (std::list<std::string>{"*.mm3d", "*.ms3d"}));

    {
        Model gun;
        std::string const file = game_content::path("models/ball_gun.mm3d");
        EXPECT_EQ(FilterManager::getInstance()->readFile(&gun, file.c_str()), Model::ERROR_NONE);
        EXPECT_GT(gun.getTriangleCount(), 0);
    }
    model_free_primitives();  // the element pools keep what the model gave back
}
