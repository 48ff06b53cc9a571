#ifndef MM3D_FILTERMGR_H
#define MM3D_FILTERMGR_H

// The process-wide registry of model file filters: it holds the registered
// filters and picks the one that serves a file name.

#include <list>
#include <string>

#include "model.h"

class ModelFilter;

class FilterManager
{
public:
    typedef std::list<ModelFilter*> FilterList;

    static FilterManager* getInstance();   // created on first use
    static void release();                 // deletes the registry and its filters

    // Takes ownership of the filter; false (nothing stored) for null.
    bool registerFilter(ModelFilter* filter);

    // Reads with the first filter that supports the name and can read: 1 when
    // there is none. Undo is switched on afterwards, whatever the filter gave.
    Model::ModelError readFile(Model* model, const char* filename);
    // Writes with the first filter that supports the name and can write: 1
    // when no filter knows the name, 2 when those that know it cannot write.
    Model::ModelError writeFile(Model* model, const char* filename);

    // The "*.ext" patterns of every filter, in registration order.
    std::list<std::string> getAllReadTypes();
    std::list<std::string> getAllWriteTypes();

protected:
    FilterManager();
    ~FilterManager();

    static FilterManager* s_instance;
    FilterList m_filters;                   // owned, in registration order

private:
    FilterManager(const FilterManager&);
    FilterManager& operator=(const FilterManager&);
};

#endif // MM3D_FILTERMGR_H
