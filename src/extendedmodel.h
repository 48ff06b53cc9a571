#ifndef KORVANADE_EXTENDEDMODEL_H
#define KORVANADE_EXTENDEDMODEL_H

#include "mm3dlib/model.h"

// A model whose materials can be faded and sent to OpenGL one at a time.
class ExtendedModel : public Model {
public:
    ExtendedModel();
    ~ExtendedModel() override;

    void set_alpha(float alpha);                       // every material's diffuse alpha
    void set_material_alpha(int index, float alpha);   // nothing for an index out of range
    void apply_material(int index);                    // to the front faces; nothing out of range
};

#endif
