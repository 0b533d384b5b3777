// Feeds arbitrary bytes to one animation reader, chosen at build time, and uses whatever it
// accepts: motions are evaluated, skeletons posed and written back, routes loaded and measured.

#include "common/renderer/Renderer.h"
#include "common/renderer/RendererManagers.h"
#include "foundation/Buffer.h"
#include "models/Bone.h"
#include "models/DynamicModel.h"
#include "models/ModelData.h"
#include "models/MotionData.h"
#include "models/MotionText.h"
#include "models/PozReader.h"
#include "terrain/Polyline2.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Runs one reader per build: the QV_FUZZ_ macro that is defined keeps a single branch of the entry
// point, and without one the input is only copied. UseMotion serves both motion readers, while
// SmallSkeleton gives motion text and model links something to attach to. Each branch goes on to
// evaluate or write only after the reader reports success. Nothing is compared afterwards, so a
// problem shows up as a crash, a hang or a sanitizer report.
void UseMotion(const MotionData& motion) {
    Vector3 position;
    Quat rotation;
    // The cap of 64 keeps a file that declares a huge frame count from stalling the run. The
    // fractions land between whole frames; with 10 frames the last root sample is at 9.5, beyond
    // frame 9, so the end of the motion is covered too.
    for (int f = 0; f < motion.GetFrameCount() && f < 64; ++f) {
        motion.EvaluateRoot(float(f) + 0.5f, position);
        for (int t = 0; t < motion.GetTrackCount(); ++t)
            motion.EvaluateTrack(t, float(f) + 0.25f, rotation);
    }
}

// A four-bone skeleton for the motion text and the links to read into.
std::unique_ptr<Bone> SmallSkeleton() {
    auto root = std::make_unique<Bone>();
    root->mName = "Root";
    root->mTrack = 0;
    // The three children hang directly under the root and take tracks 1 to 3, so with the root's
    // track 0 they match the track count of 4 given to ReadMotionText.
    for (int i = 1; i < 4; ++i) {
        auto bone = std::make_unique<Bone>();
        bone->mName = ("Bone" + std::to_string(i)).c_str();
        bone->mTrack = i;
        root->AddChild(std::move(bone));
    }
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
#if defined(QV_FUZZ_MOT)
    std::unique_ptr<Bone> skeleton = SmallSkeleton();
    // Resolves a bone name from the text to its track and whether it is the root: "Root" gives
    // track 0 and true. An unknown name returns false and leaves the output bone untouched.
    MotionBoneLookup lookup = [&](const char* name, MotionBone& bone) {
        const Bone* found = skeleton->Find(name);
        if (found)
            bone = {found->mTrack, found->GetParent() == nullptr};
        return found != nullptr;
    };
    MotionData motion;
    if (ReadMotionText(in, 4, lookup, {}, motion)) {
        UseMotion(motion);
        skeleton->EvaluateTree({&motion, 0.5f}, 0, false);
    }
#elif defined(QV_FUZZ_DAM)
    MotionData motion;
    if (motion.Read(in)) {
        UseMotion(motion);
        std::ostringstream out;
        motion.Write(out);
    }
#elif defined(QV_FUZZ_SKL)
    // Failure arrives as a null pointer, so the pointer itself is the test.
    if (std::unique_ptr<Bone> root = Bone::ReadSkeleton(in)) {
        std::ostringstream out;
        root->WriteSkeleton(out);
        root->Find("Root");
    }
#elif defined(QV_FUZZ_CRP)
    std::unique_ptr<Bone> skeleton = SmallSkeleton();
    // Two sets of links, so that index 1, used by the read and the write below, exists.
    skeleton->AllocateModelLinks(2);
    if (skeleton->ReadModelLinks(in, 1, 300)) {
        std::ostringstream out;
        skeleton->WriteModelLinks(out, 1);
    }
#elif defined(QV_FUZZ_POZ)
    // Materials need the renderer's material manager (made with the renderer), not a device.
    if (!gRenderer.mMaterialManager)
        gRenderer.mMaterialManager = NewMaterialManager();
    BoneTable bones(String(), nullptr, Bone::kMaxBones);
    PozReader reader(1, nullptr);
    if (reader.ReadPozStream(in, "fuzz.poz", &bones, 0, 2, true)) {
        std::unique_ptr<Bone> root = reader.TakeRoot();
        std::unique_ptr<DynamicModel> model = reader.TakeDynamicModel();
        std::unique_ptr<ModelData> data = reader.TakeUnsharedModel();
        if (root && model) {
            // Builds a one-frame motion sized from the reader's bone count, so every track has a
            // key before the tree is evaluated: a file with five bones gets five tracks, each with
            // a default rotation at frame 0.
            MotionData still(reader.GetBoneCount(), 1);
            for (int t = 0; t < reader.GetBoneCount(); ++t) {
                still.InitTrack(t, 1);
                still.SetTrackKey(t, 0, 0, Quat());
            }
            still.InitRootTrack(1);
            still.SetRootKey(0, 0, Vector3(0, 0, 0));
            root->EvaluateTree({&still, 0.0f}, 0, true);
            std::ostringstream out;
            root->WriteModelLinks(out, 0);
            data->Write(out);
        }
    }
#elif defined(QV_FUZZ_PATH)
    // Buffer is given a non-const pointer, so it works on a private copy and never on libFuzzer's
    // input. The copy is declared first and therefore outlives the buffer.
    std::string copy = bytes;
    Buffer buffer(reinterpret_cast<std::uint8_t*>(copy.data()), copy.size());
    Polyline2 path;
    if (path.Load(buffer)) {
        Buffer again(65535);
        path.Save(again);
        path.Contains({1.0f, 2.0f});
        path.ClearGraph();
    }
#endif
    return 0;
}
