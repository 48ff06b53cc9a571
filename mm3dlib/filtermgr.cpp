// The model filter registry.

#include "filtermgr.h"

#include "log.h"
#include "modelfilter.h"

FilterManager* FilterManager::s_instance = NULL;

FilterManager::FilterManager()
{
}

// Deletes every filter in the list, so a filter must be registered only once and must not be
// deleted by whoever registered it.
FilterManager::~FilterManager()
{
    log_debug("FilterManager releasing %d filters\n", (int)m_filters.size());
    for (FilterList::iterator it = m_filters.begin(); it != m_filters.end(); ++it)
        delete *it;
}

FilterManager* FilterManager::getInstance()
{
    if (!s_instance)
        s_instance = new FilterManager();
    return s_instance;
}

void FilterManager::release()
{
    // Clearing the pointer lets the next getInstance build a new, empty registry; filters then
    // have to be registered again.
    delete s_instance;
    s_instance = NULL;
}

bool FilterManager::registerFilter(ModelFilter* filter)
{
    if (!filter)
        return false;
    m_filters.push_back(filter);
    return true;
}

// Registration order decides which filter serves a name. The first match is final: its result is
// returned even when it is an error, and later filters are not tried.
Model::ModelError FilterManager::readFile(Model* model, const char* filename)
{
    for (FilterList::iterator it = m_filters.begin(); it != m_filters.end(); ++it)
    {
        ModelFilter* filter = *it;
        if (!filter || !filter->isSupported(filename) || !filter->canRead(NULL))
            continue;
        // The filter appends elements past the frame-animation guard; edits
        // after the load are recorded.
        model->forceAddOrDelete(true);
        // The result is held back so that the guard and the undo switch are set before returning,
        // on failure as well as success.
        const Model::ModelError result = filter->readFile(model, filename);
        model->forceAddOrDelete(false);
        model->setUndoEnabled(true);
        return result;
    }
    return Model::ERROR_UNKNOWN_TYPE;
}

Model::ModelError FilterManager::writeFile(Model* model, const char* filename)
{
    bool unknown = true;
    for (FilterList::iterator it = m_filters.begin(); it != m_filters.end(); ++it)
    {
        ModelFilter* filter = *it;
        if (!filter || !filter->isSupported(filename))
            continue;
        if (filter->canWrite(NULL))
            return filter->writeFile(model, filename);
        // The name is known but this filter cannot write it. The search goes on, because a later
        // filter may support the same name and be able to write.
        unknown = false;
    }
    return unknown ? Model::ERROR_UNKNOWN_TYPE : Model::ERROR_UNSUPPORTED_OPERATION;
}

namespace
{
// The patterns of every filter that it accepts for "file." + pattern.
template <typename Types, typename Accepts>
std::list<std::string> collectTypes(const FilterManager::FilterList& filters, Types types,
                                    Accepts accepts)
{
    std::list<std::string> result;
    for (FilterManager::FilterList::const_iterator it = filters.begin(); it != filters.end();
         ++it)
    {
        ModelFilter* filter = *it;
        if (!filter)
            continue;
        // A pattern such as "*.abc" is tested as "file.*.abc", which still ends in the extension.
        // Patterns the filter lists but then refuses are dropped; a pattern offered by two filters
        // appears twice.
        const std::list<std::string> patterns = (filter->*types)();
        for (std::list<std::string>::const_iterator p = patterns.begin(); p != patterns.end(); ++p)
            if ((filter->*accepts)(("file." + *p).c_str()))
                result.push_back(*p);
    }
    return result;
}
}  // namespace

std::list<std::string> FilterManager::getAllReadTypes()
{
    return collectTypes(m_filters, &ModelFilter::getReadTypes, &ModelFilter::canRead);
}

std::list<std::string> FilterManager::getAllWriteTypes()
{
    return collectTypes(m_filters, &ModelFilter::getWriteTypes, &ModelFilter::canWrite);
}
