/*
 * Stores an object's name and owner and lets the name change freely until a Scene sets the owner.
 */
#include "sceneobject.h"

#include <utility>

namespace tg7 {

char const* SceneObject::exRenameFailed::what() const noexcept
{
    return "Cannot rename object that resides in a Scene class\n"
           "Renaming must be done through the Scene::rename_* members!";
}

SceneObject::SceneObject(std::string name)
    : name(std::move(name)), owner(nullptr)
{
}

void SceneObject::set_name(std::string new_name)
{
    // The scene's table would go on finding this object under its old name.
    if (owner != nullptr)
        throw exRenameFailed();
    name = std::move(new_name);
}

std::string const& SceneObject::get_name() const
{
    return name;
}

Scene const* SceneObject::get_owner() const
{
    return owner;
}

} // namespace tg7
