/*
 * Brings one motion into the shared table from its binary cache or its text. LoadMotionFiles looks
 * for the name in the table, tries ReadCache if the cache is fresh, and otherwise uses ReadText,
 * whose result is written out as the new cache. A unique_ptr owns the motion until the table has
 * accepted it.
 */
#include "models/MotionFiles.h"

#include "foundation/Filename.h"
#include "models/Bone.h"
#include "models/ModelFiles.h"
#include "models/MotionData.h"

#include <fstream>
#include <memory>

namespace {

std::unique_ptr<MotionData> ReadCache(const Filename& cache, int boneCount) {
    std::ifstream stream;
    if (!OpenModelFile(stream, cache))
        return nullptr;
    auto motion = std::make_unique<MotionData>();
    if (!motion->Read(stream))
        return nullptr;
    if (motion->GetTrackCount() != boneCount) {
        LogModelLine(String("*** motion cache ") + cache + " is for another skeleton");
        return nullptr;
    }
    return motion;
}

std::unique_ptr<MotionData> ReadText(const Filename& source, int boneCount, const BoneTable& bones,
                                     const MotionTextSettings& settings) {
    std::ifstream stream;
    if (!OpenModelFile(stream, source)) {
        LogModelLine(String("*** cannot open the motion file ") + source);
        return nullptr;
    }
    // The parser knows bones only by name; this gives it the track number and marks a bone without
    // a parent as the root.
    MotionBoneLookup lookup = [&bones](const char* name, MotionBone& bone) {
        const Bone* found = bones.Find(String(name));
        if (found)
            bone = {found->mTrack, found->GetParent() == nullptr};
        return found != nullptr;
    };
    auto motion = std::make_unique<MotionData>();
    if (!ReadMotionText(stream, boneCount, lookup, settings, *motion))
        return nullptr;
    return motion;
}

} // namespace

bool LoadMotionFiles(const String& directory, const String& motion, const String& key,
                     int boneCount, const BoneTable& bones, const MotionTextSettings& settings,
                     MotionHashTable& motions) {
    // The key names the cache and the table entry, the motion names the text: key "run2" with
    // motion "run" reads run.MOT and writes run2.DAM.
    const String name = key.Length() > 0 ? key : motion;
    if (motions.Find(name))
        return true;
    const Filename cache((directory + name + ".DAM").GetText());
    // The cache is checked against the text that is parsed when it is stale.
    const Filename source((directory + motion + ".MOT").GetText());
    std::unique_ptr<MotionData> loaded;
    // A cache without its text is used as it stands. A null from ReadCache leads on to the text.
    if (cache.Exists() && !(source.Exists() && cache.IsOlderThan(source)))
        loaded = ReadCache(cache, boneCount);
    if (!loaded) {
        loaded = ReadText(source, boneCount, bones, settings);
        if (!loaded)
            return false;
        loaded->mName = name;
        const MotionData& written = *loaded;
        WriteCacheFile(cache, "motion cache",
                       [&written](std::ostream& stream) { written.Write(stream); });
    }
    loaded->mName = name;
    // On refusal the unique_ptr still owns the motion and frees it, so release must wait until the
    // insert has succeeded.
    if (!motions.Insert(name, loaded.get()))
        return false;
    loaded.release(); // the table's now
    return true;
}
