#ifndef TG7_SCENE_REGISTRY_H
#define TG7_SCENE_REGISTRY_H

// The registry operations shared by the scene's five kinds of named objects.
// Each kind keeps a list in order of registration and a table from name to
// list position; these templates keep the two and the owner in step.

#include "scene.h"
#include "sceneobject.h"

namespace tg7 {

template<class T>
T* Scene::lookup_in(std::string const& name, Table<T> const& table)
{
    auto entry = table.find(name);
    return entry == table.end() ? nullptr : *entry->second;
}

template<class T>
T* Scene::registered(T* object, Table<T> const& table)
{
    if (!object)
        return nullptr;
    return lookup_in<T>(object->get_name(), table) == object ? object : nullptr;
}

// On an exception nothing has changed and the caller still owns the object.
// A null object, or one that another scene owns (or once owned, as copies of
// registered objects do), is refused so that no object has two owners.
template<class T>
void Scene::add_to_list(T* object, std::list<T*>& list, Table<T>& table)
{
    if (!object)
        throw exInvalidInsertion(exInvalidInsertion::INVALID_ID);
    std::string const& name = object->get_name();
    if (table.count(name) || object->owner)
        throw exInvalidInsertion(exInvalidInsertion::ID_IN_USE);
    if (!valid_id(name))
        throw exInvalidInsertion(exInvalidInsertion::INVALID_ID);
    list.push_back(object);
    try {
        table.emplace(name, std::prev(list.end()));
    } catch (...) {
        list.pop_back();
        throw;
    }
    object->owner = this;
}

template<class T>
void Scene::rm_from_list(T* object, std::list<T*>& list, Table<T>& table)
{
    if (!registered(object, table))
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    rm_from_list<T>(object->get_name(), list, table);
}

template<class T>
void Scene::rm_from_list(std::string name, std::list<T*>& list, Table<T>& table)
{
    auto entry = table.find(name);
    if (entry == table.end())
        throw exInvalidRemoval(exInvalidRemoval::NOT_FOUND);
    T* object = *entry->second;
    list.erase(entry->second);
    table.erase(entry);
    delete object;
}

// Renaming to the object's own name changes nothing; any other new name must
// be free in this kind and pass the same check as a name given to add_*.
template<class T>
void Scene::rename_in_list(T* object, std::string const& new_name, Table<T>& table)
{
    bool owned = registered(object, table) != nullptr;
    if (owned && object->get_name() == new_name)
        return;
    if (table.count(new_name))
        throw exInvalidInsertion(exInvalidInsertion::ID_IN_USE);
    if (!valid_id(new_name))
        throw exInvalidInsertion(exInvalidInsertion::INVALID_ID);
    if (!owned)
        throw exNotOwned();
    std::string name = new_name;
    auto entry = table.find(object->get_name());
    table.emplace(name, entry->second);
    table.erase(entry);
    object->name.swap(name);
}

} // namespace tg7

#endif
