#ifndef TG7_POLYGROUP_H
#define TG7_POLYGROUP_H

#include "box3d.h"
#include "exceptions.h"
#include "sceneobject.h"

#include <list>
#include <string>

namespace tg7 {

class Material;
class Poly;
class Scene;

// A named set of one scene's polygons sharing a material. The group records
// its members' positions in the scene's polygon list and does not own them;
// every member points back to its group.
class PolyGroup : private std::list<std::list<Poly*>::iterator>, public SceneObject {
public:
    typedef std::list<Poly*>::iterator PolyPosition;

    class exNotInGroup : public exGeneric {};
    class exInvalidMaterial : public exGeneric {};
    class exPolyAlreadyAssigned : public exGeneric {};

    PolyGroup();                                     // "Untitled", no members, no material, angle 0
    // Membership lives in both the group and its polygons, so a copy would
    // leave polygons pointing at a group that does not list them.
    PolyGroup(PolyGroup const&) = delete;
    PolyGroup& operator=(PolyGroup const&) = delete;
    ~PolyGroup();                                    // members are left in no group

    void set_material(Material* m);                  // null: no material and exInvalidMaterial
    void set_material(Scene* scene, std::string const& name); // unknown name: no material and exInvalidMaterial
    Material* get_material() const;
    void set_max_smoothing_angle(float angle);
    float get_max_smoothing_angle() const;

    void add(PolyPosition it);                       // exPolyAlreadyAssigned when the polygon is in a group
    void remove(PolyPosition it);                    // exNotInGroup when it is not a member
    void clear();                                    // every member is left in no group
    Box3D bounding_box() const;                      // of all members' corners
    std::list<PolyPosition> const poly_list() const; // a copy of the members, in order of adding

private:
    typedef std::list<PolyPosition> Members;

    Material* mat;
    float max_smoothing_ang;
};

} // namespace tg7

#endif
