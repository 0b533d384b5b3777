/*
 * Builds animated models and owns what they share: the motions by name and the model data manager.
 * CreateModel clones a kept prototype when the same files were asked for before; otherwise
 * ReadModel loads the files and, until it has succeeded once for the object, the motions its
 * records name. Models hold raw pointers to the shared tables, so the prototypes are cleared
 * before either is dropped.
 */
#include "models/MotionTable.h"

#include "models/AnimatedModel.h"
#include "models/ModelDataManager.h"
#include "models/MotionData.h"

#include <cctype>

namespace {

std::string Text(const String& text) {
    // A std::string must not be built from a null pointer.
    return text.GetText() ? text.GetText() : "";
}

std::string Lowered(const String& text) {
    std::string lowered = Text(text);
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

} // namespace

MotionTable::MotionTable(const char* listFile)
    : mListFile(listFile ? listFile : kListFile),
      mModelDataManager(std::make_unique<ModelDataManager>()) {
    Read(mListFile.c_str());
}

std::atomic<std::uint32_t> MotionTable::sChangeCount{0};

void MotionTable::NextGeneration() {
    ++mGeneration;
    // Relaxed order keeps the count itself atomic but orders no other memory, so it cannot serve
    // to publish data between threads.
    sChangeCount.fetch_add(1, std::memory_order_relaxed);
}

MotionTable::~MotionTable() {
    mPrototypes.clear();
    DeleteMotions();
}

bool MotionTable::Read(const char* path) {
    NextGeneration();
    const bool opened = mRecords.Read(path);
    // A second Read keeps the motions already loaded; the table is made only at the start or after
    // DeleteMotions.
    if (!mMotions)
        mMotions =
            std::make_unique<HashTable<String, MotionData*>>(String(), nullptr, kMotionSlots);
    return opened;
}

void MotionTable::DeleteMotions() {
    if (!mMotions)
        return;
    NextGeneration();
    for (int slot = 0; slot < mMotions->GetSlotCount(); ++slot) {
        // The table stores plain pointers, so each motion is freed here before the table goes.
        if (mMotions->IsOccupied(slot))
            delete mMotions->GetValue(slot);
    }
    mMotions.reset();
}

void MotionTable::Reload() {
    mPrototypes.clear();
    DeleteMotions();
    mRecords = MotionList();
    // Left filled, this set would make ReadModel skip loading motions into the new table.
    mLoadedObjects.clear();
    mModelDataManager = std::make_unique<ModelDataManager>();
    Read(mListFile.c_str());
}

AnimatedModel* MotionTable::CreateModel(const String& directory, const String* files,
                                        const String& name, int count) {
    if (!files || count < 1)
        return nullptr;
    const std::string object = Lowered(name);
    // The detail mode is part of the key because it changes how the model is built:
    // "dir|orc|0|a|b" stands for files a and b in full detail.
    std::string key = Text(directory) + '|' + object + '|' + (mReducedDetail ? "1" : "0");
    for (int i = 0; i < count; ++i)
        key += '|' + Text(files[i]);
    if (const auto known = mPrototypes.find(key); known != mPrototypes.end())
        return known->second->Clone().release();
    AnimatedModel* model = ReadModel(directory, files, object, count);
    if (!model)
        return nullptr;
    std::unique_ptr<AnimatedModel> copy = model->Clone();
    if (!copy)
        return model; // geometry of its own: every model of these files is read
    mPrototypes[key].reset(model);
    return copy.release();
}

AnimatedModel* MotionTable::ReadModel(const String& directory, const String* files,
                                      const std::string& object, int count) {
    auto model = std::make_unique<AnimatedModel>();
    model->mMotions = mMotions.get();
    model->mModelDataManager = mModelDataManager.get();
    if (!model->ReserveModels(count))
        return nullptr;
    // The one file given in this mode holds the skeleton.
    if (mReducedDetail)
        model->LoadSkeleton(directory, Filename(files[count - 1].GetText()));
    for (int i = 0; i < count; ++i) {
        if (!model->LoadModel(directory, Filename(files[i].GetText()), i))
            return nullptr;
    }
    model->SelectModel(0);
    // The motions lie in the shared table, so one successful load serves the object's later
    // models.
    if (mLoadedObjects.count(object))
        return model.release();
    const std::vector<MotionListRecord>* records = mRecords.Find(object);
    if (!records)
        return nullptr;
    for (const MotionListRecord& record : *records) {
        if (!model->LoadMotion(record.directory.c_str(), record.motion.c_str(), ""))
            return nullptr;
    }
    // Noted only after every motion has loaded, so a failed attempt goes through all the records
    // again next time.
    mLoadedObjects.insert(object);
    return model.release();
}

bool MotionTable::GetMotionName(const char* name, int id, String& motion) const {
    int trigger1 = 0, trigger2 = 0;
    return GetMotion(name, id, motion, trigger1, trigger2);
}

bool MotionTable::GetMotion(const char* name, int id, String& motion, int& trigger1,
                            int& trigger2) const {
    std::string found;
    if (!mRecords.GetMotion(name, id, found, trigger1, trigger2))
        return false;
    motion = found.c_str();
    return true;
}

const MotionData* MotionTable::FindMotion(const String& name) const {
    return mMotions ? mMotions->Find(name) : nullptr;
}

MotionTable& GetMotionTable() {
    // A local static is made once, at the first call, even if several threads arrive together;
    // that call reads the list file.
    static MotionTable table;
    return table;
}
