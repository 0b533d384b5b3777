#include "world/MotionTableAnimator.h"

#include "models/AnimatedModel.h"
#include "models/Bone.h"
#include "models/DynamicModel.h"
#include "models/MotionData.h"
#include "models/MotionTable.h"
#include "world/FetchObject.h"

#include <vector>

namespace {

constexpr float kFramesPerSecond = 35.0f;
constexpr float kSecondsPerFrame = 0.028571429f;

} // namespace

MotionTableAnimator::MotionTableAnimator(MotionTable& table, std::unique_ptr<AnimatedModel> model,
                                         const String& motionSet)
    : mTable(table), mModel(std::move(model)), mMotionSet(motionSet) {
    mModel->mSecondsPerFrame = kSecondsPerFrame;
    mModel->mFramesPerSecond = kFramesPerSecond;
}

MotionTableAnimator::~MotionTableAnimator() = default;

const MotionInfo* MotionTableAnimator::LookUpMotion(int32_t n) const {
    if (mFoundGeneration != mTable.GetGeneration()) {
        mFound.clear();
        mFoundGeneration = mTable.GetGeneration();
    }
    for (const FoundMotion& found : mFound)
        if (found.number == n)
            return &found.motion;
    String name;
    int trigger1 = -1, trigger2 = -1;
    if (!mTable.GetMotion(mMotionSet.GetText(), n, name, trigger1, trigger2))
        return nullptr;
    // A listed motion that did not load cannot be played or timed.
    const MotionData* data = mTable.FindMotion(name);
    if (!data)
        return nullptr;
    FoundMotion& found = mFound.emplace_back();
    found.number = n;
    found.motion.name = name;
    found.motion.data = data;
    found.motion.lastFrame = data->GetFrameCount() - 1;
    found.motion.triggerFrames[0] = trigger1;
    found.motion.triggerFrames[1] = trigger2;
    return &found.motion;
}

void MotionTableAnimator::StartMotion(const MotionInfo& motion, bool restart) {
    // A model that plays from the table's motions would find by the name what the table found:
    // the motion is played as found, without looking its name up again.
    if (motion.data && mModel->mMotions && mModel->mMotions == mTable.GetMotions())
        mModel->PlayFoundMotionOnce(motion.data, true, !restart);
    else
        mModel->PlayMotionOnce(motion.name, true, false, 0, "", 0.0f, !restart);
    mModel->mBonesChanged = 1;
}

float MotionTableAnimator::PlayNamedMotion(const String& name) {
    const MotionData* data = mTable.FindMotion(name);
    if (!data)
        return 0.0f;
    mModel->PlayMotion(name, true, 0, "", 0.0f);
    mModel->mBonesChanged = 1;
    return float(data->GetFrameCount()) * mModel->mSecondsPerFrame;
}

// The pose is worked out when the model is asked for: frames that nobody draws pose nothing.
float MotionTableAnimator::Animate(float clock) {
    mModel->AnimateDeferred(clock);
    // The root's time, without a name to look up (made anew on each call).
    const Bone* root = mModel->GetRoot();
    return root ? root->GetMotionTime() : 0.0f;
}

bool MotionTableAnimator::LendClock(MotionClock& clock) {
    return mModel->LendRootClock(clock);
}

void MotionTableAnimator::ReturnClock(const MotionClock& clock) {
    mModel->ReturnRootClock(clock);
}

void MotionTableAnimator::FetchModelAhead() const {
    FetchObjectBody<sizeof(AnimatedModel)>(mModel.get());
}

bool MotionTableAnimator::SetPartScale(const String& part, float scale) {
    return mModel->SetBoneScale(Vector3(scale, scale, scale), part, false);
}

bool MotionTableAnimator::SetPartTurn(const String& part, float radians) {
    return mModel->SetBoneRotation(part, Quat(Vector3(0.0f, 0.0f, 1.0f), radians), 1.0f);
}

int32_t MotionTableAnimator::GetLevelCount() const {
    return mModel->mModelCount;
}

int32_t MotionTableAnimator::GetLevel() const {
    return mModel->mCurrentModel;
}

void MotionTableAnimator::SetLevel(int32_t level) {
    mModel->SelectModel(level);
}

// Objects out of view keep their pose: neither the skeleton nor the skin is brought up to date.
void MotionTableAnimator::SetUpdate(bool update) {
    mModel->mEvaluate = update ? 1 : 0;
    mModel->mSkin = update ? 1 : 0;
}

Model* MotionTableAnimator::GetLevelModel(int32_t level) {
    mModel->SettlePose();
    return mModel->GetModel(level);
}

std::unique_ptr<ObjectAnimator> MakeMotionTableAnimator(MotionTable& table,
                                                        const std::string& folder,
                                                        const std::string* levelNames,
                                                        int32_t levels, const String& motionSet) {
    if (!levelNames || levels < 1)
        return nullptr;
    std::vector<String> files;
    files.reserve(size_t(levels));
    for (int32_t i = 0; i < levels; ++i)
        files.emplace_back(levelNames[i].c_str());
    const std::string directory = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
    std::unique_ptr<AnimatedModel> model(
        table.CreateModel(directory.c_str(), files.data(), motionSet, levels));
    if (!model)
        return nullptr;
    return std::make_unique<MotionTableAnimator>(table, std::move(model), motionSet);
}
