#pragma once
// The one motion table of the program: the motion list ".\Models\motions.dat", every motion
// loaded for the animated models it builds (shared by all models of an object), and the model
// data those models share. Game objects get their animated model here by model name and ask
// which motion plays each numbered action.

#include "foundation/HashTable.h"
#include "foundation/String.h"
#include "models/MotionList.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class AnimatedModel;
class ModelDataManager;
class MotionData;

class MotionTable {
public:
    static constexpr int kMotionSlots = 500;
    static constexpr const char* kListFile = ".\\Models\\motions.dat";

    // Reads the list file given (by default the game's).
    explicit MotionTable(const char* listFile = kListFile);
    ~MotionTable();
    MotionTable(const MotionTable&) = delete;
    MotionTable& operator=(const MotionTable&) = delete;

    // False when the file cannot be opened; the list is then empty.
    bool Read(const char* path);
    // Drops every motion, the list and the shared model data, and reads the list again.
    void Reload();

    // The model of the object `name` from count level-of-detail files (without extension) in
    // directory; null, with nothing kept, when a model or a motion does not load or the list
    // has no line for the object. The files are read once: later models of the same files are
    // copies of the first (each with its own skeleton and skinned levels).
    AnimatedModel* CreateModel(const String& directory, const String* files, const String& name,
                               int count);
    bool GetMotionName(const char* name, int id, String& motion) const;
    bool GetMotion(const char* name, int id, String& motion, int& trigger1, int& trigger2) const;

    // The reduced-detail mode: one level of detail a model, whose file holds the skeleton.
    void SetReducedDetail(bool reduced) { mReducedDetail = reduced; }
    const MotionData* FindMotion(const String& name) const;
    // The motions by name, shared with the models the table makes.
    const HashTable<String, MotionData*>* GetMotions() const { return mMotions.get(); }
    // Moves on whenever the list is read or the motions are dropped: an answer kept from an
    // earlier generation may be stale.
    std::uint32_t GetGeneration() const { return mGeneration; }
    // Moves on whenever any table's generation does: one number an object can keep and check
    // without a visit to its table.
    static std::uint32_t GetChangeCount() { return sChangeCount.load(std::memory_order_relaxed); }

private:
    void NextGeneration();
    void DeleteMotions();
    AnimatedModel* ReadModel(const String& directory, const String* files,
                             const std::string& object, int count);

    std::string mListFile;
    MotionList mRecords;
    std::unique_ptr<HashTable<String, MotionData*>> mMotions;
    std::unique_ptr<ModelDataManager> mModelDataManager;
    std::set<std::string> mLoadedObjects;
    bool mReducedDetail = false;
    std::uint32_t mGeneration = 0;
    static std::atomic<std::uint32_t> sChangeCount;
    // The first model made of each set of files, never handed out; it shares the manager's
    // geometry, so it goes before the manager.
    std::map<std::string, std::unique_ptr<AnimatedModel>> mPrototypes;
};

// The program's motion table, made on first use.
MotionTable& GetMotionTable();
