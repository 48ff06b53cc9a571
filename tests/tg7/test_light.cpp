/*
 * Sends tg7::Light objects to OpenGL's fixed-function lights and reads the result back with
 * glGetLightfv, so the checks cover what OpenGL holds and not only what the object stores. The
 * usual path is send_to(), which assigns an OpenGL light to the object and sends the parameters
 * picked by a mask; send() depends on an assignment made that way. A helper light that differs
 * from the defaults in its parameters makes a missing or surplus send visible. Other tests cover
 * refused light numbers, dimming, and what copying and assigning a light carry over.
 */
#include "tg7/src/light.h"

#include "tests/common/headless_gl.h"
#include "tg7/src/color.h"
#include "tg7/src/scene.h"
#include "tg7/src/vertex.h"

#include <array>
#include <string>
#include <vector>

namespace {

using Floats = std::array<float, 4>;

Floats gl_light(GLenum light, GLenum pname)
{
    // OpenGL writes only as many components as the parameter has: one for GL_SPOT_CUTOFF, three
    // for GL_SPOT_DIRECTION. The rest stay -9 in every read, so whole arrays can still be compared
    // with each other.
    Floats value{-9, -9, -9, -9};
    glGetLightfv(light, pname, value.data());
    return value;
}

float gl_light1(GLenum light, GLenum pname)
{
    return gl_light(light, pname)[0];
}

class LightTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // OpenGL applies the modelview matrix current at the glLight call and glGetLightfv returns
        // the transformed values, so any other matrix would break the exact comparisons.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity(); // positions and directions reach OpenGL untransformed
    }

    // A light whose every parameter differs from OpenGL's defaults.
    static tg7::Light odd_light()
    {
        // The last component, 1, makes this a positional light, while the default (0, 0, 1, 0) is
        // directional.
        float const position[4] = {1, 2, 3, 1};
        float const ambient[4] = {0.2f, 0.2f, 0.2f, 1};
        float const diffuse[4] = {0.4f, 0.5f, 0.6f, 0.8f};
        float const specular[4] = {0.3f, 0.3f, 0.3f, 1};
        tg7::Light light(position, ambient, diffuse, specular);
        light.set_spot_direction(tg7::Vertex3D(1, 0, 0));
        light.set_spot_exponent(5);
        light.set_spot_cutoff(45);
        light.set_attenuation(2, 0.5f, 0.25f);
        return light;
    }
};

}  // namespace

TEST_F(LightTest, DefaultLightSendsOpenGlsOwnLight0Defaults)
{
    GLenum const target = GL_LIGHT1;
    tg7::Light odd = odd_light();
    // Puts other values into the target first. Without this a parameter left out of the second
    // send could pass, because OpenGL already held its default.
    odd.send_to(target, tg7::Light::SEND_ALL);

    tg7::Light light;
    EXPECT_EQ(light.get_name(), "Untitled");
    light.send_to(target, tg7::Light::SEND_ALL);
    EXPECT_EQ(light.get_light_assignment(), target);
    EXPECT_EQ(gl_light(target, GL_POSITION), (Floats{0, 0, 1, 0}));
    EXPECT_EQ(gl_light(target, GL_AMBIENT), (Floats{0, 0, 0, 1}));
    EXPECT_EQ(gl_light(target, GL_DIFFUSE), (Floats{1, 1, 1, 1}));
    EXPECT_EQ(gl_light(target, GL_SPECULAR), (Floats{1, 1, 1, 1}));
    // Only the first three components are compared; the fourth is the filler of gl_light().
    Floats direction = gl_light(target, GL_SPOT_DIRECTION);
    EXPECT_EQ((std::array<float, 3>{direction[0], direction[1], direction[2]}),
              (std::array<float, 3>{0, 0, -1}));
    EXPECT_EQ(gl_light1(target, GL_SPOT_EXPONENT), 0);
    EXPECT_EQ(gl_light1(target, GL_SPOT_CUTOFF), 180);
    EXPECT_EQ(gl_light1(target, GL_CONSTANT_ATTENUATION), 1);
    EXPECT_EQ(gl_light1(target, GL_LINEAR_ATTENUATION), 0);
    EXPECT_EQ(gl_light1(target, GL_QUADRATIC_ATTENUATION), 0);
}

// Each round resets the target, records all ten parameters, sends one mask bit from the odd light
// and compares all ten again. This catches both a bit that sends nothing and a bit that sends a
// neighbour's parameter.
TEST_F(LightTest, EachMaskBitSendsExactlyItsParameter)
{
    struct Bit {
        unsigned int mask;
        GLenum pname;
    };
    std::vector<Bit> const bits = {
        {tg7::Light::POSITION, GL_POSITION},
        {tg7::Light::AMBIENCE, GL_AMBIENT},
        {tg7::Light::DIFFUSE, GL_DIFFUSE},
        {tg7::Light::SPECULAR, GL_SPECULAR},
        {tg7::Light::SPOT_DIRECTION, GL_SPOT_DIRECTION},
        {tg7::Light::SPOT_EXPONENT, GL_SPOT_EXPONENT},
        {tg7::Light::SPOT_CUTOFF, GL_SPOT_CUTOFF},
        {tg7::Light::CONSTANT_ATTENUATION, GL_CONSTANT_ATTENUATION},
        {tg7::Light::LINEAR_ATTENUATION, GL_LINEAR_ATTENUATION},
        {tg7::Light::QUADRATIC_ATTENUATION, GL_QUADRATIC_ATTENUATION},
    };
    GLenum const target = GL_LIGHT2;
    tg7::Light defaults;
    tg7::Light odd = odd_light();
    for (Bit const& bit : bits) {
        SCOPED_TRACE(bit.mask);
        // Undoes the previous round, whose parameter would otherwise still hold the odd value.
        defaults.send_to(target, tg7::Light::SEND_ALL);
        std::vector<Floats> before;
        for (Bit const& b : bits)
            before.push_back(gl_light(target, b.pname));
        odd.send_to(target, bit.mask);
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (bits[i].mask == bit.mask)
                EXPECT_NE(gl_light(target, bits[i].pname), before[i]);
            else
                EXPECT_EQ(gl_light(target, bits[i].pname), before[i]);
        }
    }
}

TEST_F(LightTest, SendNeedsAnAssignedLight)
{
    tg7::Light light = odd_light();
    // Even an empty mask throws, so the assignment is required whether or not there is anything to
    // send.
    EXPECT_THROW(light.send(0), tg7::Light::exInvalidLight);
    EXPECT_THROW(light.send(tg7::Light::SEND_ALL), tg7::Light::exInvalidLight);

    // Gives light 3 a white diffuse colour. The odd light's is (0.4, 0.5, 0.6, 0.8), so white
    // surviving the next call proves that mask 0 sent nothing.
    tg7::Light().send_to(GL_LIGHT3, tg7::Light::SEND_ALL);
    light.send_to(GL_LIGHT3, 0); // assigns, sends nothing
    EXPECT_EQ(gl_light(GL_LIGHT3, GL_DIFFUSE), (Floats{1, 1, 1, 1}));
    light.remove_light_assignment();
    EXPECT_EQ(light.get_light_assignment(), tg7::Light::NO_LIGHT);
    EXPECT_THROW(light.send(0), tg7::Light::exInvalidLight);
}

TEST_F(LightTest, SendToRefusesLightsOpenGlDoesNotHave)
{
    int const max_lights = tg7::Light::get_max_lights();
    GLint reported = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &reported);
    EXPECT_EQ(max_lights, reported);

    tg7::Light light;
    // The highest light that exists must be accepted. With eight lights that is GL_LIGHT0 + 7, and
    // the loop then tries GL_LIGHT0 + 8, GL_LIGHT0 - 1 and 0.
    light.send_to(GL_LIGHT0 + GLenum(max_lights) - 1, tg7::Light::SEND_ALL);
    for (unsigned int bad : {unsigned(GL_LIGHT0) + unsigned(max_lights), unsigned(GL_LIGHT0) - 1, 0u}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(light.send_to(bad, tg7::Light::SEND_ALL), tg7::Light::exInvalidLight);
        // A refused call leaves the earlier assignment in place.
        EXPECT_EQ(light.get_light_assignment(), GL_LIGHT0 + GLenum(max_lights) - 1);
    }
}

// Made before any other light or scene in this test's process: the light count
// must still be known when it is sent.
TEST_F(LightTest, ColourConstructedLightCanBeSentAsFirstLightOfTheRun)
{
    // The second argument, 0, ends up as the fourth component of the position, which makes the
    // light directional. The ambient colour is given without alpha and arrives with alpha 1.
    tg7::Light light(tg7::Vertex3D(1, 2, 3), 0, tg7::Color(0.1f, 0.2f, 0.3f),
                     tg7::Color(0.4f, 0.5f, 0.6f, 0.7f), tg7::Color(1, 1, 1));
    ASSERT_NO_THROW(light.send_to(GL_LIGHT0, tg7::Light::SEND_ALL));
    EXPECT_EQ(gl_light(GL_LIGHT0, GL_POSITION), (Floats{1, 2, 3, 0}));
    EXPECT_EQ(gl_light(GL_LIGHT0, GL_AMBIENT), (Floats{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(gl_light(GL_LIGHT0, GL_DIFFUSE), (Floats{0.4f, 0.5f, 0.6f, 0.7f}));
}

TEST_F(LightTest, DimScalesAmbientAndDiffuseAndClearsSpecular)
{
    tg7::Light light = odd_light();
    // The factor also applies to alpha: diffuse (0.4, 0.5, 0.6, 0.8) becomes (0.2, 0.25, 0.3,
    // 0.4). Halving a float is exact here, so the results can be compared with ==.
    light.dim(0.5f); // unassigned: changes the colours, sends nothing
    Floats ambient{};
    Floats diffuse{};
    Floats specular{};
    light.get_ambience(ambient.data());
    light.get_diffuse(diffuse.data());
    light.get_specular(specular.data());
    EXPECT_EQ(ambient, (Floats{0.1f, 0.1f, 0.1f, 0.5f}));
    EXPECT_EQ(diffuse, (Floats{0.2f, 0.25f, 0.3f, 0.4f}));
    EXPECT_EQ(specular, (Floats{0, 0, 0, 0}));

    light.send_to(GL_LIGHT4, tg7::Light::SEND_ALL);
    // With a light assigned, dim() updates OpenGL itself; no send follows before the values are
    // read. Ambient goes from 0.1 to 0.05.
    light.dim(0.5f);
    EXPECT_EQ(gl_light(GL_LIGHT4, GL_AMBIENT), (Floats{0.05f, 0.05f, 0.05f, 0.25f}));
    EXPECT_EQ(gl_light(GL_LIGHT4, GL_DIFFUSE), (Floats{0.1f, 0.125f, 0.15f, 0.2f}));
    EXPECT_EQ(gl_light(GL_LIGHT4, GL_SPECULAR), (Floats{0, 0, 0, 0}));
}

TEST_F(LightTest, CopyTakesNameAndOwnerWhileAssignmentKeepsThem)
{
    tg7::Light source = odd_light();
    source.set_name("sun");
    // Mask 0 only assigns, which is enough to show that both ways of copying take the assignment
    // along.
    source.send_to(GL_LIGHT5, 0);

    tg7::Light copy(source);
    EXPECT_EQ(copy.get_name(), "sun");
    EXPECT_EQ(copy.get_light_assignment(), GLenum(GL_LIGHT5));

    tg7::Light target;
    target.set_name("moon");
    // Assignment takes the parameters and the OpenGL light but leaves the target's own name,
    // unlike the copy constructor above.
    target = source;
    EXPECT_EQ(target.get_name(), "moon");
    EXPECT_EQ(target.get_light_assignment(), GLenum(GL_LIGHT5));
    EXPECT_EQ(target.get_spot_cutoff(), 45);
    EXPECT_EQ(target.get_spot_direction().x(), 1);
    float attenuation[3] = {};
    target.get_attenuation(attenuation);
    EXPECT_EQ(attenuation[2], 0.25f);
}

TEST_F(LightTest, CopyOfRegisteredLightCannotBeRenamed)
{
    tg7::Scene scene;
    tg7::Light* light = new tg7::Light();
    // The name has to be set before add_light(), since a light that has an owner refuses
    // set_name().
    light->set_name("lamp");
    scene.add_light(light);

    // The copy takes over the owner pointer, so it refuses renaming too, although only the
    // original was added to the scene.
    tg7::Light copy(*light);
    EXPECT_EQ(copy.get_owner(), &scene);
    try {
        copy.set_name("other");
        // FAIL() returns from the test, so the name check at the end runs only after the expected
        // exception. The try block is used because the message is compared as well.
        FAIL() << "no exception";
    } catch (tg7::SceneObject::exRenameFailed const& e) {
        EXPECT_STREQ(e.what(), "Cannot rename object that resides in a Scene class\n"
                               "Renaming must be done through the Scene::rename_* members!");
    }
    EXPECT_EQ(copy.get_name(), "lamp");
}
