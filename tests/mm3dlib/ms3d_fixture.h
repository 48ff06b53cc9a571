#ifndef MM3D_TESTS_MS3D_FIXTURE_H
#define MM3D_TESTS_MS3D_FIXTURE_H

// MS3D file images built field by field for the MS3D filter tests, and the outside files of
// other tools that the tests read.

#include <stdint.h>

#include <string>
#include <vector>

namespace ms3d_fixture
{
struct Vertex
{
    float coord[3];
    int8_t joint;
    uint8_t flags = 1;       // the fields the reader ignores, as parsed from a written file
    uint8_t references = 3;
};

struct Triangle
{
    uint16_t corners[3];
    float normals[3][3];
    float s[3];
    float t[3];  // as stored in the file: 1 - the model's t
    uint8_t group;
    uint16_t flags = 1;
    uint8_t smoothing = 1;
};

struct Group
{
    std::string name;  // from a parsed file: all 32 bytes up to the first NUL
    std::vector<uint16_t> triangles;
    int8_t material;
};

struct Material
{
    std::string name;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
    std::string texture;
    std::string alpha;
    float transparency = 1.0f;
    uint8_t mode = 0;
};

struct Keyframe
{
    float time;
    float values[3];
};

struct Joint
{
    std::string name;
    std::string parent;  // empty for a root
    float rotation[3];
    float position[3];
    std::vector<Keyframe> rotations;
    std::vector<Keyframe> translations;
    uint8_t flags = 8;
};

// The sections of one file, in file order.
struct File
{
    std::string magic = "MS3D000000";
    int32_t version = 4;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    std::vector<Group> groups;
    std::vector<Material> materials;
    float framesPerSecond = 30.0f;
    float currentTime = 1.0f;
    int32_t totalFrames = 0;
    std::vector<Joint> joints;
    std::string trailing;  // bytes after the joints

    std::string bytes() const;
};

// A file with every kind of record:
//   vertices   0 (0,0,0) unbound, 1 (1,0,0) joint 0, 2 (0,1,0) joint 1, 3 (1,1,0) joint 1
//   triangles  0 (0,1,2) and 1 (1,3,2), t 0.25 at every corner, s 0.5, normals (0,0,1)
//   groups     0 "body" = {0} with material 0, 1 "tail" = {1} with material 1
//   materials  0 "skin" texture ".\skin.png", 1 "eye" texture "eye.png" alpha "eye_a.png"
//   animation  30 frames per second, 10 frames
//   joints     0 "root" (root), 1 "arm" (parent "ROOT"), one unit above the root;
//              root: rotation keyframes at 2/30 and 4/30, translation at 3/30
//              arm:  translation keyframe at 10/30
File sample();

// The sections of a file image whole up to its joints; false when it ends early. Text fields
// are taken up to their first NUL.
bool parse(const std::string& bytes, File& file);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// Where the outside MS3D files made by other tools are installed.
std::string outsideFile(const std::string& name);
}  // namespace ms3d_fixture

#endif // MM3D_TESTS_MS3D_FIXTURE_H
