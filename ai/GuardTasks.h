#pragma once
// The two ways a unit stands guard. GuardObject stays near another object and fights whoever
// attacks it or comes near; GuardPosition holds a point and fights enemies that come within its
// guard radius. Both break off a chase 500 units from what they guard and go back.

#include "ai/AttackObject.h"
#include "ai/MoveToObject.h"

class GuardObject : public Task {
public:
    static constexpr float kKeepFactor = 4.0f; // of the two collision radii together

    GuardObject();
    GuardObject(int32_t unitId, int32_t guardedId);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    void Abort() override;
    const char* GetName() const override { return "Guard"; }
    bool Start() override;
    bool End() override;
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    int32_t GetGuardedId() const { return mGuardedId; }
    const AttackObject* GetAttack() const { return mAttack.get(); }
    const MoveToObject* GetFollow() const { return mFollow.get(); }
    bool IsListening() const { return mListening; }

private:
    void StartAttack(int32_t targetId);
    // Registers with, or leaves, the guarded unit's controller, unless it already has; a unit
    // without one, such as a viewpoint, is followed without it.
    void Listen(bool listen);

    int32_t mGuardedId = 0;
    float mKeepDistance = 0.0f;
    std::unique_ptr<MoveToObject> mFollow;
    std::unique_ptr<AttackObject> mAttack;
    bool mListening = false; // not saved: a loaded guard registers anew
};

class GuardPosition : public Task {
public:
    static constexpr float kGuardFactor = 10.0f; // of the unit's collision radius

    GuardPosition();
    GuardPosition(int32_t unitId, const Vector3& post);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    void Abort() override;
    const char* GetName() const override { return "Guard"; }
    bool Start() override;
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    const AttackObject* GetAttack() const { return mAttack.get(); }
    float GetGuardRadius() const;

private:
    void StartAttack(int32_t targetId);

    Vector3 mPost = Vector3::Zero();
    std::unique_ptr<MoveToPosition> mMove;
    std::unique_ptr<AttackObject> mAttack;
};

// More than 500 units (in three dimensions) between the unit and the point; a missing unit
// counts as near.
bool IsFarFromPost(const Vector3& point, int32_t unitId);
