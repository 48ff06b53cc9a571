#include "weld.h"

#include <list>
#include <map>
#include <vector>

#include "log.h"
#include "model.h"
#include "modelstatus.h"

namespace
{

// Each selected vertex b that lies within the tolerance of an earlier selected vertex a, and
// has no replacement yet, is replaced by a. Replacements are not followed: a vertex mapped to
// a vertex that is itself replaced keeps pointing at it. A vertex whose current position the
// model cannot give (a skeletal animation not posed yet) is welded to nothing.
std::map<int, int> findWelds(Model* model, double tolerance, int& kept, int& welded)
{
    const std::list<int> selected = model->getSelectedVertices();
    std::map<int, int> replacement;
    kept = 0;
    welded = 0;
    for (std::list<int>::const_iterator a = selected.begin(); a != selected.end(); ++a)
    {
        double pa[3];
        if (!model->getVertexCoords(*a, pa))
            continue;
        bool keeps = false;
        std::list<int>::const_iterator b = a;
        for (++b; b != selected.end(); ++b)
        {
            double pb[3];
            if (!model->getVertexCoords(*b, pb))
                continue;
            if (distance(pa[0], pa[1], pa[2], pb[0], pb[1], pb[2]) < tolerance &&
                replacement.find(*b) == replacement.end())
            {
                replacement[*b] = *a;
                log_debug("weld vertices %d and %d\n", *a, *b);
                ++welded;
                keeps = true;
            }
        }
        if (keeps)
            ++kept;
    }
    return replacement;
}

}  // namespace

void weldSelectedVertices(Model* model, double tolerance)
{
    int kept = 0;
    int welded = 0;
    const std::map<int, int> replacement = findWelds(model, tolerance, kept, welded);

    const int triangles = model->getTriangleCount();
    for (int t = 0; t < triangles; ++t)
    {
        int v[3];
        bool changed = false;
        for (int c = 0; c < 3; ++c)
        {
            v[c] = model->getTriangleVertex(t, c);
            std::map<int, int>::const_iterator it = replacement.find(v[c]);
            if (it != replacement.end())
            {
                v[c] = it->second;
                changed = true;
            }
        }
        if (changed)
            model->setTriangleVertices(t, v[0], v[1], v[2]);
    }

    model->deleteFlattenedTriangles();
    model->deleteOrphanedVertices();
    model_status(model, StatusNormal, STATUSTIME_SHORT, "Welded %d vertices into %d vertices",
                 kept + welded, kept);
}

namespace
{

struct ChangedTriangle
{
    int triangle;
    int vertices[3];
};

// The first use of each selected vertex keeps it; every later corner that uses it gets a new
// vertex at its position, bound to its joint. Returns the triangles that got a new vertex.
std::vector<ChangedTriangle> copyLaterUses(Model* model, int& added)
{
    std::map<int, int> uses;
    const std::list<int> selected = model->getSelectedVertices();
    for (std::list<int>::const_iterator it = selected.begin(); it != selected.end(); ++it)
        uses[*it] = 0;

    std::vector<ChangedTriangle> changed;
    added = 0;
    const int triangles = model->getTriangleCount();
    for (int t = 0; t < triangles; ++t)
    {
        ChangedTriangle entry = {t, {0, 0, 0}};
        bool copied = false;
        for (int c = 0; c < 3; ++c)
        {
            int v = model->getTriangleVertex(t, c);
            std::map<int, int>::iterator use = uses.find(v);
            if (use != uses.end() && ++use->second > 1)
            {
                double p[3] = {0, 0, 0};
                model->getVertexCoords(v, p);
                const int copy = model->addVertex(p[0], p[1], p[2]);
                model->setVertexBoneJoint(copy, model->getVertexBoneJoint(v));
                v = copy;
                ++added;
                copied = true;
            }
            entry.vertices[c] = v;
        }
        if (copied)
            changed.push_back(entry);
    }
    return changed;
}

}  // namespace

void unweldSelectedVertices(Model* model)
{
    int added = 0;
    const std::vector<ChangedTriangle> changed = copyLaterUses(model, added);
    for (size_t i = 0; i < changed.size(); ++i)
        model->setTriangleVertices(changed[i].triangle, changed[i].vertices[0],
                                   changed[i].vertices[1], changed[i].vertices[2]);

    const std::list<int> selectedTriangles = model->getSelectedTriangles();
    if (!selectedTriangles.empty())
    {
        model->unselectAll();
        for (std::list<int>::const_iterator it = selectedTriangles.begin();
             it != selectedTriangles.end(); ++it)
            model->selectTriangle(*it);
    }
    else
    {
        for (size_t i = 0; i < changed.size(); ++i)
            for (int c = 0; c < 3; ++c)
                model->selectVertex(changed[i].vertices[c]);
    }

    const int count = (int)changed.size();
    model_status(model, StatusNormal, STATUSTIME_SHORT, "Unwelded %d vertices into %d vertices",
                 count, count + added);
}
