#ifndef MM3D_MS3DFILTER_H
#define MM3D_MS3DFILTER_H

// The model file filter of the MS3D format.

#include <list>
#include <string>

#include "model.h"
#include "modelfilter.h"

class Ms3dFilter : public ModelFilter
{
public:
    Ms3dFilter();
    ~Ms3dFilter() override;

    Model::ModelError readFile(Model* model, const char* filename) override;
    Model::ModelError writeFile(Model* model, const char* filename) override;

    // The file name decides only through isSupported.
    bool canRead(const char* = NULL) override { return true; }
    bool canWrite(const char* = NULL) override { return true; }

    bool isSupported(const char* filename) override;  // a name ending in ".ms3d", any case
    std::list<std::string> getReadTypes() override;    // "*.ms3d"
    std::list<std::string> getWriteTypes() override;   // "*.ms3d"

    static const char MAGIC_NUMBER[];  // "MS3D000000", compared over 10 bytes

private:
    bool isEmpty(Model* model);              // no elements and no animations
    void releaseElements(Model* model);      // gives back everything a read put in
    // Checks the file image whole, then hands its elements to the model.
    Model::ModelError install(Model* model, unsigned char* data, unsigned int size,
                              const std::string& folder);
    // Writes the model, already in the format's shape, whole into the file; the text of a
    // refusal or failure, empty on success.
    std::string writeModel(Model* model, const std::string& folder, ModelFileWriter& file);
};

#endif // MM3D_MS3DFILTER_H
