#ifndef MAKE_DATA_MODELS_MESH_H
#define MAKE_DATA_MODELS_MESH_H

#include <array>
#include <map>
#include <string>
#include <vector>

class Model;

namespace make_data {

// A point or direction of model space, in model units.
struct Vec3 {
    double x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(double x, double y, double z) : x(x), y(y), z(z) {}
};

Vec3 operator+(Vec3 const& a, Vec3 const& b);
Vec3 operator-(Vec3 const& a, Vec3 const& b);
Vec3 operator*(Vec3 const& a, double f);
double dot(Vec3 const& a, Vec3 const& b);
Vec3 cross(Vec3 const& a, Vec3 const& b);
double length(Vec3 const& a);
Vec3 normalized(Vec3 const& a);   // zero for a zero vector

// A point of a plane (a profile, a contour of an outline).
struct Vec2 {
    double x = 0, y = 0;
    Vec2() = default;
    Vec2(double x, double y) : x(x), y(y) {}
};

// Colours and shininess of a model material (red, green, blue, alpha).
struct ModelColours {
    std::array<float, 4> ambient;
    std::array<float, 4> diffuse;
    std::array<float, 4> specular;
    std::array<float, 4> emissive;
    float shininess;
};

// Builds a model's triangles, groups and colour materials through Model's public operations.
// Triangles are added to patches: a patch is a piece of surface whose triangles share their
// vertices where their corners meet, while separate patches get vertices of their own even at
// the same position. A crease between two patches therefore stays sharp whatever the group's
// smoothing angle, and a patch is smoothed over only within itself.
class MeshBuilder {
public:
    explicit MeshBuilder(Model& model) : model(model) {}

    // A colour material without texture; returns its index.
    int material(std::string const& name, ModelColours const& colours);
    // A group that draws with the material; faces within angle degrees of each other are
    // smoothed together. Returns its index.
    int group(std::string const& name, int material, unsigned char angle = 180);

    class Patch {
    public:
        // A triangle with corners counter-clockwise as seen from its front (outside).
        // A triangle of (nearly) zero area is left out.
        void triangle(Vec3 const& a, Vec3 const& b, Vec3 const& c);
        // A quadrilateral a, b, c, d counter-clockwise from its front, cut along a-c.
        void quad(Vec3 const& a, Vec3 const& b, Vec3 const& c, Vec3 const& d);

    private:
        friend class MeshBuilder;
        Patch(MeshBuilder& mesh, int group) : mesh(mesh), group(group) {}
        int vertex(Vec3 const& p);

        MeshBuilder& mesh;
        int group;
        std::map<std::array<long long, 3>, int> vertices;   // by position, rounded
    };

    Patch patch(int group) { return Patch(*this, group); }

    Model& target() { return model; }

private:
    Model& model;
};

// Smallest triangle area that the builders keep, in square model units.
constexpr double MIN_TRIANGLE_AREA = 1e-9;

} // namespace make_data

#endif
