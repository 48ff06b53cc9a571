/*
 * Sets and reads the image name, scale and center that a model keeps for each of its six
 * background views. The tests cover the defaults, undo of a cleared image, an index past the last
 * view, and edits made in animation mode.
 */
#include "mm3dlib/model.h"

#include <gtest/gtest.h>

#include <vector>

#include "mm3dlib/undo.h"
#include "tests/mm3dlib/model_fixture.h"

namespace
{

// Starts at -1, which no test expects, so a getter that leaves its outputs unwritten is noticed.
std::vector<float> center(const Model& m, unsigned view)
{
    float x = -1, y = -1, z = -1;
    m.getBackgroundCenter(view, x, y, z);
    return {x, y, z};
}

TEST(ModelBackground, NewModelHasSixEmptyViews)
{
    Model m;
    for (unsigned view = 0; view < Model::MAX_BACKGROUND_IMAGES; ++view)
    {
        SCOPED_TRACE(view);
        EXPECT_STREQ(m.getBackgroundImage(view), "");
        EXPECT_EQ(m.getBackgroundScale(view), 30.0f);
        EXPECT_EQ(center(m, view), std::vector<float>({0, 0, 0}));
    }
    EXPECT_STREQ(m.getBackgroundImage(6), "");
    // Past the last view the scale reads 0, not the default of 30.
    EXPECT_EQ(m.getBackgroundScale(6), 0.0f);
    EXPECT_EQ(center(m, 6), std::vector<float>({0, 0, 0}));
}

TEST(ModelBackground, NullImageIsStoredAndUndoneAsEmpty)
{
    ModelProbe m;
    m.setBackgroundImage(2, "side.png");
    m.setUndoEnabled(true);
    m.setSaved(true);
    m.setBackgroundImage(2, nullptr);
    EXPECT_STREQ(m.getBackgroundImage(2), "");
    // Clearing an image counts as a change, so the model is no longer marked as saved.
    EXPECT_FALSE(m.m_saved);
    m.operationComplete("clear");
    m.undo();
    EXPECT_STREQ(m.getBackgroundImage(2), "side.png");
    m.redo();
    EXPECT_STREQ(m.getBackgroundImage(2), "");
}

TEST(ModelBackground, ViewsAboveFiveChangeNothing)
{
    ModelProbe m;
    m.setUndoEnabled(true);
    m.setSaved(true);
    // Comparing the number of records shows that a refused setter does not even create one.
    const int records = ModelUndo::s_allocated;
    m.setBackgroundImage(6, "x.png");
    m.setBackgroundScale(6, 2.0f);
    m.setBackgroundCenter(6, 1, 2, 3);
    EXPECT_EQ(ModelUndo::s_allocated, records);
    EXPECT_TRUE(m.m_saved);
    EXPECT_EQ(m.getBackgroundScale(6), 0.0f);
    EXPECT_FALSE(m.canUndo());
}

// Backgrounds belong to the modelling views, not to the animation: every mode accepts them.
TEST(ModelBackground, SettersWorkDuringAnimation)
{
    ModelProbe m;
    model_fixture::build(m);
    // Sets the mode directly: no animation is shown or posed, as the setters are tested against
    // the mode alone.
    m.m_animationMode = Model::ANIMMODE_FRAME;
    m.setBackgroundImage(0, "front.png");
    m.setBackgroundScale(0, 8.0f);
    m.setBackgroundCenter(0, 1, 2, 3);
    EXPECT_STREQ(m.getBackgroundImage(0), "front.png");
    EXPECT_EQ(m.getBackgroundScale(0), 8.0f);
    EXPECT_EQ(center(m, 0), std::vector<float>({1, 2, 3}));
    m.m_animationMode = Model::ANIMMODE_NONE;
}

}  // namespace
