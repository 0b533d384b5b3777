#pragma once
// The animated model of a visible object, made by the motion table: motions by number from the
// object's motion set, one skinned model per level of detail, posed at 35 frames a second.

#include "world/ObjectAnimator.h"

#include <memory>
#include <string>
#include <vector>

class AnimatedModel;
class MotionTable;

class MotionTableAnimator : public ObjectAnimator {
public:
    MotionTableAnimator(MotionTable& table, std::unique_ptr<AnimatedModel> model,
                        const String& motionSet);
    ~MotionTableAnimator() override;

    const MotionInfo* LookUpMotion(int32_t n) const override;
    bool KeepsLookUps() const override { return true; }
    void StartMotion(const MotionInfo& motion, bool restart) override;
    float PlayNamedMotion(const String& name) override;
    float Animate(float clock) override;
    int32_t GetLevelCount() const override;
    int32_t GetLevel() const override;
    void SetLevel(int32_t level) override;
    void SetUpdate(bool update) override;
    Model* GetLevelModel(int32_t level) override;
    bool LendClock(MotionClock& clock) override;
    void ReturnClock(const MotionClock& clock) override;
    void FetchModelAhead() const override;
    bool SetPartScale(const String& part, float scale) override;
    bool SetPartTurn(const String& part, float radians) override;

private:
    MotionTable& mTable;
    std::unique_ptr<AnimatedModel> mModel;
    String mMotionSet;
    // The motions found, by number, while the table stays as it was: an object goes from one
    // to another of a few, and each start would look its motion up by name again.
    struct FoundMotion {
        int32_t number = 0;
        MotionInfo motion;
    };
    mutable std::vector<FoundMotion> mFound;
    mutable uint32_t mFoundGeneration = 0;
};

// The object's animated model from `levels` files in `folder` ("models\<kind>"); null when the
// table cannot build it (a missing model, motion or list line).
std::unique_ptr<ObjectAnimator> MakeMotionTableAnimator(MotionTable& table,
                                                        const std::string& folder,
                                                        const std::string* levelNames,
                                                        int32_t levels, const String& motionSet);
