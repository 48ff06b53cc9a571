// Start-up's registrations with the model library: the model file filters, MM3D before MS3D, and the
// PNG image filter.

#include "mm3d_filters.h"
#include "mm3d_texfilters.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "mm3dlib/filtermgr.h"
#include "mm3dlib/model.h"
#include "mm3dlib/texmgr.h"

TEST(FilterRegistration, ModelFiltersMm3dThenMs3d)
{
    FilterManager::release();
    EXPECT_EQ(std_filters_init(), 0);
    FilterManager* const manager = FilterManager::getInstance();
    EXPECT_EQ(manager->getAllReadTypes(), (std::list<std::string>{"*.mm3d", "*.ms3d"}));
    EXPECT_EQ(manager->getAllWriteTypes(), (std::list<std::string>{"*.mm3d", "*.ms3d"}));

    // Each registered filter takes the files of its format; no filter takes others.
    struct Case {
        const char* file;
        bool known;
    };
    const Case cases[] = {{"missing.mm3d", true}, {"MISSING.MS3D", true}, {"missing.obj", false}};
    for (const Case& c : cases) {
        Model model;
        const Model::ModelError e = manager->readFile(&model, c.file);
        EXPECT_NE(e, Model::ERROR_NONE) << c.file;
        EXPECT_EQ(e == Model::ERROR_UNKNOWN_TYPE, !c.known) << c.file;
    }
    FilterManager::release();
}

TEST(FilterRegistration, TextureFilterReadsPng)
{
    TextureManager::release();
    EXPECT_EQ(std_texture_filters_init(), 0);
    EXPECT_EQ(TextureManager::getInstance()->getAllReadTypes(), (std::list<std::string>{"*.PNG"}));
    TextureManager::release();
}
