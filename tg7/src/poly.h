#ifndef TG7_POLY_H
#define TG7_POLY_H

#include <GL/glew.h>

#include "box3d.h"
#include "exceptions.h"
#include "types.h"
#include "vertex.h"

#include <string>
#include <vector>

namespace tg7 {

class Scene;
class PolyGroup;
class Material;

// One polygon of a scene. Its corners are indices into the owner scene's
// vertex array, so moving a scene vertex moves every polygon that uses it.
class Poly : private std::vector<uint> {
public:
    class exInvalidIndex : public exGeneric {};
    class exAssnBetweenScenes : public exGeneric {};

    // Orders polygons by the address of their group; no group sorts first.
    class GroupSorter {
    public:
        bool operator()(Poly* a, Poly* b) const;
    };

    Poly(Scene const& owner, uint a, uint b, uint c);         // GL_TRIANGLES
    Poly(Scene const& owner, uint a, uint b, uint c, uint d); // GL_QUADS
    Poly(Scene const& owner, uint* first, uint* last);        // primitive by corner count
    Poly(Scene const& owner, std::vector<uint> const& indices);
    Poly(Poly const& o);                                       // same owner, in no group
    Poly& operator=(Poly const& o);                            // keeps this polygon's group; throws exAssnBetweenScenes

    // corners
    uint size() const;
    uint num_verts() const;
    uint get_vertex_assignment(uint i) const;          // throws exInvalidIndex
    void set_vertex_assignment(uint i, uint index);    // centre and normal are not recomputed
    uint& operator()(uint i);                          // throws exInvalidIndex
    uint const& operator()(uint i) const;
    Vertex3D const& operator[](uint i) const;          // std::out_of_range; Scene::exInvalidRetrieval for an empty slot
    void reverse_vertex_order();                       // corners keep their coordinates and override normals

    // normal, centre, bounds
    Vector3D const& calc_normal(bool force);           // (0, 1, 0) below 3 corners; (0, 0, 0) for collinear corners
    Vector3D const& get_normal(uint i) const;          // the scene's normal of corner i's vertex
    void set_normal_overrides(std::vector<Vector3D> normals); // exactly size() normals, else exGeneric
    void unset_normal_overrides();
    void recalc_center();
    void recalc_origin();                              // copies the centre
    void recalc_properties();                          // centre, then origin
    Vertex3D const& get_center() const;
    Vertex3D const& get_origin() const;
    Box3D bounding_box() const;                        // computed anew

    // group, material, drawing
    PolyGroup* get_group_assignment() const;
    bool set_material(std::string const& name);        // false (and no material) when the owner has none of that name
    void set_material(Material const* m);
    Material const* get_material() const;
    void set_hidden(bool h);
    void draw();                                       // immediate mode; nothing when hidden

    // texture coordinates: per corner, entry u for texture unit u
    std::vector<Vertex>& get_texcoords(uint i);        // throws exInvalidIndex
    Vertex& get_texcoord(uint i, uint unit);           // throws exInvalidIndex for a bad corner or unit
    Vertex const& get_texcoord(uint i, uint unit) const;
    uint get_num_texcoords(uint i) const;              // throws exInvalidIndex

    GLint get_user_data() const;
    GLint& get_user_data();

private:
    friend class PolyGroup;
    friend class Scene;

    typedef std::vector<uint> Indices;

    // For the scene file reader, which fills in the texture coordinates itself:
    // every corner starts with an empty coordinate list.
    struct NoTexcoords {};
    Poly(Scene const& owner, uint* first, uint* last, NoTexcoords);

    void set_group_assignment(PolyGroup* g);
    void init_texture_coordinates();
    void init_fields(GLenum type);
    void check_corner(uint i) const;
    // Axis-aligned bounds, shared with PolyGroup: seeded wide open, widened by the corners,
    // then read as size and centre. Plain reals, so that no vertex is allocated on the way.
    struct Bounds {
        Bounds();
        Vertex3D center() const;
        Box3D box() const;
        real lo[3];
        real hi[3];
    };
    void extend_bounds(Bounds& b) const; // Scene::exInvalidRetrieval for an empty slot
    Vertex3D const* corner_vertex(uint i) const;        // null when the corner names no filled slot
    void send_corner(uint i) const;

    Scene const& owner;
    Vector3D normal;
    PolyGroup* group_assn;
    Material const* mat;
    Vertex3D center;
    Vertex3D origin;
    GLenum draw_type;
    bool hidden;
    bool normal_override;
    std::vector<std::vector<Vertex>> texc;
    std::vector<Vector3D> normal_or;
    GLint user_data_val;
};

} // namespace tg7

#endif
