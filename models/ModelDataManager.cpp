/*
 * Requests go through two lookups: GetStaticModel searches the finished static models first, then
 * picks a loader by file extension, and each loader searches the kept ModelData before it looks
 * for a file. A newly read model enters the mapping before it is returned, so callers borrow
 * pointers that live until the manager is destroyed. A failed load returns null and stores nothing
 * under its key, so a later request tries again. The 3DS and map routes finish with face normals,
 * the SOB route with bounds.
 */
#include "models/ModelDataManager.h"

#include "common/renderer/Renderer.h"
#include "foundation/Stopwatch.h"
#include "models/ModelData.h"
#include "models/ModelFiles.h"
#include "models/ReadSob.h"
#include "models/StaticModel.h"

#include <fstream>
#include <memory>

namespace {

String LowerExtension(const Filename& name) {
    String extension = name.GetExtension();
    extension.ToLower();
    return extension;
}

Filename WithExtension(const Filename& name, const char* extension) {
    Filename result = name;
    result.SetExtension(extension);
    return result;
}

} // namespace

ModelDataManager::ModelDataManager() = default;

// Static models go before the data they were built from. Member destruction alone would come too
// late, since mStaticModels outlives this body.
ModelDataManager::~ModelDataManager() {
    mStaticModels.DeleteAll();
    DeleteAll();
}

// For example, "models/Hut.3DS" becomes "models\hut.3ds", so spellings that differ in case or
// slash share one key.
Filename ModelDataManager::NormalizedName(const Filename& name) {
    String text = name;
    text.ToLower();
    std::string converted(text.GetText());
    for (char& c : converted)
        if (c == '/')
            c = '\\';
    return Filename(converted.c_str());
}

ModelData* ModelDataManager::Find(const Filename& key) const {
    ModelData* model = nullptr;
    return Mapping::Find(key, model) ? model : nullptr;
}

// An entry already present stays and the passed model is not stored, so it remains the caller's to
// delete. The result is true in both cases.
bool ModelDataManager::AddIfAbsent(const Filename& key, ModelData* model) {
    if (!Find(key))
        Add(key, model);
    return true;
}

StaticModel* ModelDataManager::GetStaticModel(const Filename& name, FaceFilter filter, bool flip) {
    const Filename request = NormalizedName(name);
    const Filename key = request.GetBaseName();
    Model* known = nullptr;
    // A hit returns the model as it was first built; filter and flip count only for the request
    // that builds it.
    if (mStaticModels.Find(key, known))
        return static_cast<StaticModel*>(known);

    const String extension = request.GetExtension();
    Filename path;
    ModelData* data = nullptr;
    if (FindModelFile(path, request)) {
        if (extension == "map")
            data = LoadWithCache(request);
        else if (extension == "sob")
            data = LoadSob(request);
        else if (extension == "3ds")
            data = LoadFromSource3ds(request);
    }
    if (!data) {
        LogModelLine(String("Unable to read the StaticModel for file ") + request + ".");
        return nullptr;
    }
    auto model = std::make_unique<StaticModel>();
    model->Build(data, filter);
    model->mBounds = data->mBounds;
    model->mName = path.GetFileName();
    model->mName.SetExtension("3DS");
    StaticModel* result = model.release();
    mStaticModels.Add(key, result);
    if (flip)
        result->FlipFaceWinding();
    return result;
}

ModelData* ModelDataManager::LoadFromSource3ds(const Filename& name) {
    const Filename request = NormalizedName(name);
    const Filename key = request.GetBaseName();
    if (ModelData* known = Find(key))
        return known;
    Filename path;
    if (!FindModelFile(path, request))
        return nullptr;
    auto model = std::make_unique<ModelData>();
    if (!ReadSourceFile(model.get(), path))
        return nullptr;
    // Cleaning comes before the write so that the cache holds cleaned data, which lets
    // LoadWithCache skip this step when it reads one. If the cache file cannot be created, the
    // load still succeeds.
    model->Clean();
    std::ofstream cache;
    if (CreateModelFile(cache, WithExtension(path, mCacheExtension.GetText())))
        model->Write(cache);
    model->CalculateFaceNormals();
    Add(key, model.get());
    return model.release();
}

ModelData* ModelDataManager::LoadWithCache(const Filename& name) {
    // These keys keep the whole normalised path and end in upper-case MAP, while the other two
    // loaders use the base name.
    const Filename key = WithExtension(NormalizedName(name), "MAP");
    if (ModelData* known = Find(key))
        return known;
    Filename cachePath, sourcePath;
    const bool cacheFound =
        FindModelFile(cachePath, WithExtension(name, mCacheExtension.GetText()));
    const bool sourceFound = FindModelFile(sourcePath, name);

    std::unique_ptr<ModelData> model;
    // A cache without a source is accepted. With equal file times the source is read again,
    // because the cache must be strictly newer.
    if (cacheFound && (!sourceFound || sourcePath.IsOlderThan(cachePath))) {
        std::ifstream stream;
        if (OpenModelFile(stream, cachePath)) {
            model = std::make_unique<ModelData>();
            if (!model->Read(stream))
                model.reset();
        }
    }
    // Reached when the cache is absent, too old, cannot be opened or is refused by Read; the
    // source is then the only way left.
    if (!model) {
        if (!sourceFound)
            return nullptr;
        model = std::make_unique<ModelData>();
        Stopwatch reading;
        reading.Start();
        const bool read = ReadSourceFile(model.get(), sourcePath);
        reading.Stop();
        reading.Log("\t\t\tReading model data");
        if (!read)
            return nullptr;
        Stopwatch cleaning;
        cleaning.Start();
        model->Clean();
        cleaning.Stop();
        cleaning.Log("\t\t\tCleaning model data");
    }
    model->CalculateFaceNormals();
    Add(key, model.get());
    return model.release();
}

ModelData* ModelDataManager::LoadSob(const Filename& name) {
    const Filename request = NormalizedName(name);
    const Filename key = request.GetBaseName();
    if (ModelData* known = Find(key))
        return known;
    Filename path;
    std::ifstream stream;
    if (!FindModelFile(path, request) || !OpenModelFile(stream, path))
        return nullptr;
    auto model = std::make_unique<ModelData>();
    ReadSOB reader;
    if (!reader.Read(stream, model.get())) {
        LogModelLine(String("Damaged SOB file ") + path);
        return nullptr;
    }
    model->ComputeBounds();
    Add(key, model.get());
    return model.release();
}

bool ModelDataManager::ReadSourceFile(ModelData* model, const Filename& path) {
    const String extension = LowerExtension(path);
    if (extension == "3ds")
        return mReader3ds.Read(path, model);
    if (extension == "sob") {
        // The SOB model stays in the mapping under its own key, and the caller's model is filled
        // by assignment, so cleaning is applied to the caller's object.
        const ModelData* source = LoadSob(path);
        if (!source)
            return false;
        *model = *source;
        return true;
    }
    return false;
}

namespace {
ModelDataManager* gOwnedManager = nullptr;
}

ModelDataManager* GetModelDataManager() {
    if (!gRenderer.mModelDataManager) {
        gOwnedManager = new ModelDataManager;
        gRenderer.mModelDataManager = gOwnedManager;
    }
    return gRenderer.mModelDataManager;
}

void ReleaseModelDataManager() {
    // A manager that was not made here is left in place and not deleted. The renderer's pointer is
    // cleared before the delete, and a second call does nothing.
    if (gRenderer.mModelDataManager == gOwnedManager)
        gRenderer.mModelDataManager = nullptr;
    delete gOwnedManager;
    gOwnedManager = nullptr;
}
