// Opaque format data blocks and the background images of Model's views.

#include "model.h"

#include <strings.h>

#include "modelundo.h"

// ---- format data --------------------------------------------------------------

int Model::addFormatData(FormatData* fd)
{
    // Null is refused here because getFormatDataByFormat dereferences the entries it scans without
    // a check.
    if (!fd)
        return -1;
    // The list keeps the pointer itself and deleteFormatData later deletes it, so the block must
    // come from new and the caller must not delete it after adding it.
    m_formatData.push_back(fd);
    return (int)m_formatData.size() - 1;
}

// Later blocks move down one place: after deleting index 0 of three, the former 1 and 2 answer to
// 0 and 1, so positions returned earlier by addFormatData may no longer match.
bool Model::deleteFormatData(unsigned int index)
{
    if (index >= m_formatData.size())
        return false;
    // Erasing only drops the pointer, so the block has to be deleted first, while the list still
    // holds it.
    delete m_formatData[index];
    m_formatData.erase(m_formatData.begin() + index);
    return true;
}

unsigned int Model::getFormatDataCount() const
{
    return m_formatData.size();
}

Model::FormatData* Model::getFormatData(unsigned int index) const
{
    return index < m_formatData.size() ? m_formatData[index] : NULL;
}

// Here index is compared with the block's own m_index, not its position in the list; the name
// match ignores case and the first match wins.
Model::FormatData* Model::getFormatDataByFormat(const char* format, unsigned int index) const
{
    if (!format)
        return NULL;
    for (size_t i = 0; i < m_formatData.size(); ++i)
    {
        FormatData* fd = m_formatData[i];
        if (fd->m_index == index && strcasecmp(fd->m_formatName.c_str(), format) == 0)
            return fd;
    }
    return NULL;
}

// ---- background images ----------------------------------------------------------

// The setters accept every animation mode. Each records the change from the view's current
// value, then writes the new one.

void Model::setBackgroundImage(unsigned int view, const char* file)
{
    if (view >= MAX_BACKGROUND_IMAGES)
        return;
    // Null counts as an empty name, since a string cannot be assigned from a null pointer.
    if (!file)
        file = "";
    BackgroundImage* image = m_background[view];
    MU_SetBackgroundImage* undo = new MU_SetBackgroundImage();
    undo->setBackgroundImage(view, file, image->m_filename.c_str());
    sendUndo(undo);
    image->m_filename = file;
}

void Model::setBackgroundScale(unsigned int view, float scale)
{
    if (view >= MAX_BACKGROUND_IMAGES)
        return;
    MU_SetBackgroundScale* undo = new MU_SetBackgroundScale();
    undo->setBackgroundScale(view, scale, m_background[view]->m_scale);
    sendUndo(undo);
    m_background[view]->m_scale = scale;
}

void Model::setBackgroundCenter(unsigned int view, float x, float y, float z)
{
    if (view >= MAX_BACKGROUND_IMAGES)
        return;
    // This points at the live values, so the undo record must read them before the assignments
    // below overwrite them.
    float* center = m_background[view]->m_center;
    MU_SetBackgroundCenter* undo = new MU_SetBackgroundCenter();
    undo->setBackgroundCenter(view, x, y, z, center[0], center[1], center[2]);
    sendUndo(undo);
    center[0] = x;
    center[1] = y;
    center[2] = z;
}

// The pointer refers to the view's stored string, so a later setBackgroundImage on that view can
// invalidate it.
const char* Model::getBackgroundImage(unsigned int view) const
{
    return view < MAX_BACKGROUND_IMAGES ? m_background[view]->m_filename.c_str() : "";
}

float Model::getBackgroundScale(unsigned int view) const
{
    return view < MAX_BACKGROUND_IMAGES ? m_background[view]->m_scale : 0.0f;
}

void Model::getBackgroundCenter(unsigned int view, float& x, float& y, float& z) const
{
    if (view >= MAX_BACKGROUND_IMAGES)
    {
        x = y = z = 0.0f;
        return;
    }
    x = m_background[view]->m_center[0];
    y = m_background[view]->m_center[1];
    z = m_background[view]->m_center[2];
}
