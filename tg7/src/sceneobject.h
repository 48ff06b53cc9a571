#ifndef TG7_SCENEOBJECT_H
#define TG7_SCENEOBJECT_H

#include <string>

#include "exceptions.h"

namespace tg7 {

class Scene;

// Name and owning scene of every object a scene registers. A scene keys its
// objects by name, so an owned object is renamed only through its scene.
class SceneObject {
public:
    class exRenameFailed : public exGeneric {
    public:
        char const* what() const noexcept override;
    };

    explicit SceneObject(std::string name); // no owner; the name is not checked

    void set_name(std::string name);        // throws exRenameFailed while a scene owns the object
    std::string const& get_name() const;
    Scene const* get_owner() const;         // null while no scene owns the object

private:
    friend class Scene;

    std::string name;
    Scene* owner;
};

} // namespace tg7

#endif
