// Materials of Model, triangle texture coordinates and the per-context
// OpenGL texture names.
//
// Every material edit records itself for undo. loadTextures reads the
// materials' images through the texture manager and uploads them as the
// OpenGL textures of one drawing context.

#include <GL/glew.h>
#include <GL/glu.h>

#include "model.h"

#include <cstring>
#include <strings.h>

#include "log.h"
#include "modelstatus.h"
#include "modelundo.h"
#include "texmgr.h"
#include "texture.h"

// ---- creating and deleting materials ------------------------------------------

int Model::addTexture(Texture* texture)
{
    // Materials can only be added while no animation mode is active. A refused call returns -1
    // before anything is allocated or recorded, so callers must test the result before using it as
    // an index.
    if (m_animationMode != ANIMMODE_NONE || !texture)
        return -1;
    Material* material = Material::get();
    material->m_name = texture->m_name ? texture->m_name : "";
    // Type 0 marks a material backed by an image and type 1 a plain colour one. loadTextures skips
    // everything that is not type 0.
    material->m_type = 0;
    material->m_glTexture = 0;
    // The pointer itself is stored, not a copy of the image, so the texture has to stay alive as
    // long as the material refers to it. loadTextures may later put another image here.
    material->m_textureData = texture;
    material->m_filename = texture->m_filename ? texture->m_filename : "";
    // The size before the push is the index the new material gets: with three materials already
    // present it is 3. The undo record needs this same number.
    unsigned index = m_materials.size();
    m_materials.push_back(material);

    MU_AddTexture* undo = new MU_AddTexture();
    undo->addTexture(index, material);
    sendUndo(undo);

    // Each context's list of names was built for the old set of materials. Clearing the valid
    // marks tells users of the contexts that loadTextures has to run again.
    invalidateTextures();
    return (int)index;
}

// Works like addTexture without an image: the file name stays empty and the type is 1, either of
// which makes loadTextures pass the material over. A null name becomes an empty one.
int Model::addColorMaterial(const char* name)
{
    if (m_animationMode != ANIMMODE_NONE)
        return -1;
    Material* material = Material::get();
    material->m_name = name ? name : "";
    material->m_type = 1;
    material->m_glTexture = 0;
    material->m_textureData = NULL;
    material->m_filename.clear();
    unsigned index = m_materials.size();
    m_materials.push_back(material);

    MU_AddTexture* undo = new MU_AddTexture();
    undo->addTexture(index, material);
    sendUndo(undo);
    return (int)index;
}

// Groups that use the material lose it, later materials move down one; the
// record is sent once the material has left the model.
void Model::deleteTexture(unsigned int index)
{
    if (m_animationMode != ANIMMODE_NONE || index >= m_materials.size())
        return;
    // Group indices are corrected while the material is still in the list, because
    // setGroupTextureId checks them against the current size. Each correction goes through that
    // setter and so sends its own undo record ahead of the deletion's. Deleting index 1 turns
    // group indices 0, 1, 2, 3 into 0, -1, 1, 2.
    for (unsigned g = 0; g < m_groups.size(); ++g)
    {
        if (m_groups[g]->m_materialIndex == (int)index)
            setGroupTextureId(g, -1);
        // The index is read afresh here. A group just set to -1 fails this test, since -1 is never
        // greater than a valid index, so no group is changed twice.
        if (m_groups[g]->m_materialIndex > (int)index)
            setGroupTextureId(g, m_groups[g]->m_materialIndex - 1);
    }
    // The pointer is taken before removeTexture, because afterwards this index no longer leads to
    // the material and the undo record still needs it.
    Material* material = m_materials[index];
    if (!removeTexture(index))
        return;
    MU_DeleteTexture* undo = new MU_DeleteTexture();
    undo->deleteTexture(index, material);
    sendUndo(undo);
}

// ---- setters --------------------------------------------------------------------
// Each setter records the change from the value before it, sends the record, and only then
// writes the new value.

bool Model::setGroupTextureId(unsigned int group, int material)
{
    // The size is cast to int so that the comparison is signed. Against an unsigned size, -1 would
    // become a huge number and be refused, yet -1 is how a group is left without a material.
    if (m_animationMode != ANIMMODE_NONE || group >= m_groups.size() ||
        material >= (int)m_materials.size())
        return false;
    MU_SetTexture* undo = new MU_SetTexture();
    undo->setTexture(group, material, m_groups[group]->m_materialIndex);
    sendUndo(undo);
    m_groups[group]->m_materialIndex = material;
    return true;
}

// Sets the coordinates of one triangle corner, 0 to 2. The record takes the new pair first and the
// old pair after it, so both must be read before the triangle is written.
bool Model::setTextureCoords(const unsigned int& triangle, const unsigned int& corner,
                             const float& s, const float& t)
{
    if (m_animationMode != ANIMMODE_NONE || triangle >= m_triangles.size() || corner > 2)
        return false;
    Triangle* tri = m_triangles[triangle];
    MU_SetTextureCoords* undo = new MU_SetTextureCoords();
    undo->addTextureCoords(triangle, corner, s, t, tri->m_s[corner], tri->m_t[corner]);
    sendUndo(undo);
    tri->m_s[corner] = s;
    tri->m_t[corner] = t;
    return true;
}

namespace
{
// The record of one colour change of a material.
MU_SetLightProperties* colourRecord(unsigned int material, MU_SetLightProperties::LightType kind,
                                    const float* values, const float* current)
{
    // The arguments go in as new values, then current ones. The callers pass the material's live
    // array as current, so the record has to be made before setColour overwrites that array.
    MU_SetLightProperties* undo = new MU_SetLightProperties();
    undo->setLightProperties(material, kind, values, current);
    return undo;
}

// Copies exactly four floats, so the caller's array must hold at least four.
void setColour(float* dst, const float* values)
{
    std::memcpy(dst, values, 4 * sizeof(float));
}
}  // namespace

// The four colour setters share this shape: check the mode, the pointer and the index, take the
// address of the material's array, send the record, then overwrite the array. Values are stored as
// given, and false means nothing changed or was recorded.
bool Model::setTextureAmbient(unsigned int material, const float* values)
{
    if (m_animationMode != ANIMMODE_NONE || !values || material >= m_materials.size())
        return false;
    float* colour = m_materials[material]->m_ambient;
    sendUndo(colourRecord(material, MU_SetLightProperties::LIGHT_AMBIENT, values, colour));
    setColour(colour, values);
    return true;
}

// Same steps as setTextureAmbient. The light kind in the record and the array written must name
// the same colour, or undo would restore the wrong one.
bool Model::setTextureDiffuse(unsigned int material, const float* values)
{
    if (m_animationMode != ANIMMODE_NONE || !values || material >= m_materials.size())
        return false;
    float* colour = m_materials[material]->m_diffuse;
    sendUndo(colourRecord(material, MU_SetLightProperties::LIGHT_DIFFUSE, values, colour));
    setColour(colour, values);
    return true;
}

bool Model::setTextureSpecular(unsigned int material, const float* values)
{
    if (m_animationMode != ANIMMODE_NONE || !values || material >= m_materials.size())
        return false;
    float* colour = m_materials[material]->m_specular;
    sendUndo(colourRecord(material, MU_SetLightProperties::LIGHT_SPECULAR, values, colour));
    setColour(colour, values);
    return true;
}

bool Model::setTextureEmissive(unsigned int material, const float* values)
{
    if (m_animationMode != ANIMMODE_NONE || !values || material >= m_materials.size())
        return false;
    float* colour = m_materials[material]->m_emissive;
    sendUndo(colourRecord(material, MU_SetLightProperties::LIGHT_EMISSIVE, values, colour));
    setColour(colour, values);
    return true;
}

// Shininess is a single float, so it has its own record type instead of going through
// colourRecord.
bool Model::setTextureShininess(unsigned int material, const float& shininess)
{
    if (m_animationMode != ANIMMODE_NONE || material >= m_materials.size())
        return false;
    MU_SetShininess* undo = new MU_SetShininess();
    undo->setShininess(material, shininess, m_materials[material]->m_shininess);
    sendUndo(undo);
    m_materials[material]->m_shininess = shininess;
    return true;
}

// Returns nothing, so a refused call looks the same to the caller as a successful one. An empty
// name is accepted; only a null one is refused.
void Model::setTextureName(unsigned int material, const char* name)
{
    if (m_animationMode != ANIMMODE_NONE || !name || material >= m_materials.size())
        return;
    MU_SetTextureName* undo = new MU_SetTextureName();
    // The old name is passed as a pointer into the string that is replaced below, so the record
    // must be filled before the assignment.
    undo->setTextureName(material, name, m_materials[material]->m_name.c_str());
    sendUndo(undo);
    m_materials[material]->m_name = name;
}

// The clamp flags are accepted in every animation mode.
bool Model::setTextureSClamp(unsigned int material, bool clamp)
{
    if (material >= m_materials.size())
        return false;
    MU_SetMaterialClamp* undo = new MU_SetMaterialClamp();
    // The first flag picks the direction: true for S here, false for T in setTextureTClamp. The
    // new value comes next, then the old one.
    undo->setMaterialClamp(material, true, clamp, m_materials[material]->m_sClamp);
    sendUndo(undo);
    m_materials[material]->m_sClamp = clamp;
    return true;
}

bool Model::setTextureTClamp(unsigned int material, bool clamp)
{
    if (material >= m_materials.size())
        return false;
    MU_SetMaterialClamp* undo = new MU_SetMaterialClamp();
    undo->setMaterialClamp(material, false, clamp, m_materials[material]->m_tClamp);
    sendUndo(undo);
    m_materials[material]->m_tClamp = clamp;
    return true;
}

// ---- getters ----------------------------------------------------------------------

int Model::getGroupTextureId(unsigned int group) const
{
    // The result -1 covers both a group without a material and a group index out of range.
    return group < m_groups.size() ? m_groups[group]->m_materialIndex : -1;
}

// On a bad triangle or corner it returns false and leaves s and t as they were.
bool Model::getTextureCoords(const unsigned int& triangle, const unsigned int& corner,
                             float& s, float& t) const
{
    if (triangle >= m_triangles.size() || corner > 2)
        return false;
    s = m_triangles[triangle]->m_s[corner];
    t = m_triangles[triangle]->m_t[corner];
    return true;
}

namespace
{
// Returns true in every case so that the getters can chain it after their checks with &&. The copy
// then runs only for a valid index and a non-null array, which needs room for four floats.
bool getColour(const float* src, float* values)
{
    for (int i = 0; i < 4; ++i)
        values[i] = src[i];
    return true;
}
}  // namespace

bool Model::getTextureAmbient(unsigned int material, float* values) const
{
    return material < m_materials.size() && values &&
           getColour(m_materials[material]->m_ambient, values);
}

bool Model::getTextureDiffuse(unsigned int material, float* values) const
{
    return material < m_materials.size() && values &&
           getColour(m_materials[material]->m_diffuse, values);
}

bool Model::getTextureSpecular(unsigned int material, float* values) const
{
    return material < m_materials.size() && values &&
           getColour(m_materials[material]->m_specular, values);
}

bool Model::getTextureEmissive(unsigned int material, float* values) const
{
    return material < m_materials.size() && values &&
           getColour(m_materials[material]->m_emissive, values);
}

bool Model::getTextureShininess(unsigned int material, float& shininess) const
{
    if (material >= m_materials.size())
        return false;
    shininess = m_materials[material]->m_shininess;
    return true;
}

// An index out of range reads as not clamped, so false alone does not prove that the material
// exists.
bool Model::getTextureSClamp(unsigned int material) const
{
    return material < m_materials.size() && m_materials[material]->m_sClamp;
}

bool Model::getTextureTClamp(unsigned int material) const
{
    return material < m_materials.size() && m_materials[material]->m_tClamp;
}

// The pointer leads into the material's own string: it is null for a bad index and goes stale once
// the material is renamed or freed. Copy the text if it has to last.
const char* Model::getTextureName(unsigned int material) const
{
    return material < m_materials.size() ? m_materials[material]->m_name.c_str() : NULL;
}

const char* Model::getTextureFilename(unsigned int material) const
{
    return material < m_materials.size() ? m_materials[material]->m_filename.c_str() : NULL;
}

Texture* Model::getTextureData(unsigned int material) const
{
    return material < m_materials.size() ? m_materials[material]->m_textureData : NULL;
}

int Model::getMaterialColor(unsigned int material, unsigned int c, unsigned int v) const
{
    // Both indices run from 0 to 3. A bad one gives 0, which a caller cannot tell from a stored 0.
    if (material >= m_materials.size() || c >= 4 || v >= 4)
        return 0;
    // The array is indexed by v first and c second, the reverse of the parameter order.
    return m_materials[material]->m_color[v][c];
}

int Model::getMaterialType(unsigned int material) const
{
    // A bad index is reported as type 1, the colour type, so callers do not go looking for an
    // image.
    return material < m_materials.size() ? m_materials[material]->m_type : 1;
}

// Searches from index 0 up, so among materials with equal names the lowest index wins. A null name
// or no match gives -1.
int Model::getMaterialByName(const char* name, bool ignoreCase) const
{
    if (!name)
        return -1;
    for (size_t m = 0; m < m_materials.size(); ++m)
    {
        const char* own = m_materials[m]->m_name.c_str();
        if ((ignoreCase ? strcasecmp(own, name) : std::strcmp(own, name)) == 0)
            return (int)m;
    }
    return -1;
}

// ---- texture contexts ----------------------------------------------------------

namespace
{
// Uploads the image with its mipmaps to the texture bound to GL_TEXTURE_2D.
// Rows are tightly packed, so the unpack alignment is 1 while GLU reads them.
void uploadImage(const Texture* image)
{
    // The format serves both as the layout of the source bytes and as the internal format of the
    // texture. Whatever is not RGBA is read as three bytes per pixel.
    const GLenum format = image->m_format == Texture::FORMAT_RGBA ? GL_RGBA : GL_RGB;
    GLint alignment = 4;
    // The previous alignment is saved and put back, since it is state shared by all pixel uploads
    // in the context. With RGB data 3 pixels wide a row has 9 bytes; an alignment of 4 would make
    // GL step 12 bytes and skew the image.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, format, image->m_width, image->m_height, format,
                      GL_UNSIGNED_BYTE, image->m_data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}
}  // namespace

// Context 0 stands for no context: names are made into the materials only,
// and nothing is bound or uploaded.
bool Model::loadTextures(unsigned int contextId)
{
    TextureContext* context = NULL;
    if (contextId != 0)
    {
        // Old names are deleted before the list is cleared, because the list is the only place
        // that knows which names belong to this context. The GL calls act on the current context,
        // so the caller must have made the matching one current.
        deleteGlTextures(contextId);
        context = getTextureContext(contextId);
        context->m_textures.clear();
    }
    TextureManager* manager = TextureManager::getInstance();
    for (size_t m = 0; m < m_materials.size(); ++m)
    {
        // Each material gets a slot, even one skipped below, so that slot m belongs to material m.
        // An image, a colour and another image might give 5, -1, 6.
        if (context)
            context->m_textures.push_back(-1);
        Material* material = m_materials[m];
        if (material->m_filename.empty() || material->m_type != 0)
            continue;

        const char* filename = material->m_filename.c_str();
        Texture* image = manager->getTexture(filename);
        if (!image)
        {
            model_status(this, StatusError, STATUSTIME_LONG, "Could not load texture %s",
                         filename);
            // A missing image is reported to the user and replaced by the manager's default, so
            // the material still gets a texture. Only when that fails as well does its slot stay
            // at -1.
            image = manager->getDefaultTexture(filename);
        }
        if (!image)
        {
            log_error("Could not load texture %s\n", filename);
            continue;
        }

        material->m_textureData = image;
        GLuint name = 0;
        glGenTextures(1, &name);
        material->m_glTexture = name;
        // Counts the names generated; deleteGlTextures lowers it again for each name it frees.
        ++s_glTextures;
        if (context)
            context->m_textures[m] = (int)name;
        log_debug("loaded texture %s as %d\n", image->m_name ? image->m_name : "", (int)name);

        if (context)
        {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            uploadImage(image);
        }
    }
    if (context)
        context->m_valid = true;
    texture_manager_do_warning();
    // Returns true even when images could not be loaded; failures show only in the status message
    // and the log.
    return true;
}

// Finds the entry by a linear search and creates an empty, invalid one when there is none, so the
// result is never null. Asking about an unknown id therefore adds it to the list.
Model::TextureContext* Model::getTextureContext(unsigned int contextId)
{
    for (std::list<TextureContext*>::iterator it = m_textureContexts.begin();
         it != m_textureContexts.end(); ++it)
        if ((*it)->m_context == contextId)
            return *it;
    TextureContext* context = new TextureContext();
    context->m_context = contextId;
    context->m_valid = false;
    m_textureContexts.push_back(context);
    return context;
}

void Model::invalidateTextures()
{
    for (std::list<TextureContext*>::iterator it = m_textureContexts.begin();
         it != m_textureContexts.end(); ++it)
        (*it)->m_valid = false;
}

void Model::deleteGlTextures(unsigned int contextId)
{
    TextureContext* context = getTextureContext(contextId);
    for (size_t i = 0; i < context->m_textures.size(); ++i)
    {
        // Slots at -1 hold no texture and are passed over.
        if (context->m_textures[i] > 0)
        {
            GLuint name = (GLuint)context->m_textures[i];
            glDeleteTextures(1, &name);
            --s_glTextures;
        }
        // Resetting the slot keeps a second call from deleting a name that GL may have handed out
        // again since.
        context->m_textures[i] = -1;
    }
    context->m_valid = false;
}

void Model::removeContext(unsigned int contextId)
{
    for (std::list<TextureContext*>::iterator it = m_textureContexts.begin();
         it != m_textureContexts.end(); ++it)
    {
        if ((*it)->m_context == contextId)
        {
            // The GL names go first, while the entry that lists them still exists. The nested
            // lookup finds this same entry and adds none, so the iterator stays good until the
            // erase, after which the loop must not go on.
            deleteGlTextures(contextId);
            delete *it;
            m_textureContexts.erase(it);
            return;
        }
    }
}

// Detaches the groups by writing the field directly: no undo record, no check of the animation
// mode, and no shift of higher indices, unlike deleteTexture.
void Model::noTexture(unsigned int material)
{
    for (size_t g = 0; g < m_groups.size(); ++g)
        if (m_groups[g]->m_materialIndex == (int)material)
            m_groups[g]->m_materialIndex = -1;
}
