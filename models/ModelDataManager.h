#pragma once
// Loads each model file once and keeps its ModelData by key, and keeps the static models built
// from that data, so that every object asking for the same model file shares one render model.
// Three routes: SOB files (no cache), 3DS files (always read, "CMF" cache rewritten beside the
// source) and "map" models (the cache read when strictly newer than its source).

#include "foundation/Filename.h"
#include "foundation/Mapping.h"
#include "foundation/String.h"
#include "models/Model.h"
#include "models/Read3ds.h"

class ModelData;
class StaticModel;

// The built models by key; the ModelDataManager deletes them.
class ModelManager : public Mapping<Filename, Model*> {
public:
    virtual ~ModelManager() = default;
};

class ModelDataManager : public Mapping<Filename, ModelData*> {
public:
    ModelDataManager();
    virtual ~ModelDataManager();
    ModelDataManager(const ModelDataManager&) = delete;
    ModelDataManager& operator=(const ModelDataManager&) = delete;

    // The shared static model of a file; null (with a log line) when it cannot be read.
    StaticModel* GetStaticModel(const Filename& name, FaceFilter filter = nullptr,
                                bool flip = false);
    ModelData* Find(const Filename& key) const;
    bool AddIfAbsent(const Filename& key, ModelData* model);

    ModelData* LoadFromSource3ds(const Filename& name);
    ModelData* LoadWithCache(const Filename& name);
    ModelData* LoadSob(const Filename& name);
    // By the path's extension: "3ds" or "sob"; false for anything else or a damaged file.
    bool ReadSourceFile(ModelData* model, const Filename& path);

    // The key of a request: lower case, backslash separators.
    static Filename NormalizedName(const Filename& name);

    Read3ds mReader3ds;
    String mCacheExtension{"CMF"};
    ModelManager mStaticModels;
};

// The renderer's manager, through which game objects get their static models: made on first
// use and handed to the renderer; ReleaseModelDataManager deletes it before the renderer's
// materials go.
ModelDataManager* GetModelDataManager();
void ReleaseModelDataManager();
