#pragma once
// Shared by the tests of movers and actors: a ground that is a tilted plane, a game that
// records the messages objects send, record builders for the mover and actor parts, and a
// fixture that installs them.

#include "tests/world/VisibleTestSupport.h"
#include "world/Mover.h"

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

// The plane z = base + slopeX × x + slopeY × y, optionally with water.
class PlaneGround : public FakeGround {
public:
    float GetFileHeight(float x, float y) const override {
        return mHeight + mSlopeX * x + mSlopeY * y;
    }
    Vector3 GetNormal(float, float) const override {
        return Normalized(Vector3(-mSlopeX, -mSlopeY, 1.0f));
    }
    float mSlopeX = 0.0f;
    float mSlopeY = 0.0f;
};

// Records every message sent through the game, then delivers it.
class RecordingGame : public FakeGame {
public:
    void SendMessageToObject(GameThing* object, int id, intptr_t arg1, intptr_t arg2) override {
        mSent.emplace_back(object ? object->s.mId : 0, id, arg1);
        FakeGame::SendMessageToObject(object, id, arg1, arg2);
    }
    int CountOf(int id) const {
        int count = 0;
        for (const auto& sent : mSent)
            count += std::get<1>(sent) == id;
        return count;
    }
    std::vector<std::tuple<int32_t, int, intptr_t>> mSent; // object id, message, arg1
};

// The mover part of a scenario record (24 bytes).
struct MoverPartFields {
    float maxSpeed = 100.0f;
    float acceleration = 20.0f;
    float mass = 1.0f;
    float gravity = 1.0f;
    float slopeDegrees = 60.0f;
    float grip = 1.0f;
};

inline Bytes MoverPart(const MoverPartFields& f = {}) {
    return Bytes()
        .F32(f.maxSpeed)
        .F32(f.acceleration)
        .F32(f.mass)
        .F32(f.gravity)
        .F32(f.slopeDegrees)
        .F32(f.grip);
}

// The actor part (24 bytes): collision box, turn rate, sight range, night factor.
inline Bytes ActorPart(const Vector3& box = {10.0f, 10.0f, 10.0f}, float turnRate = 1.0f,
                       float sight = 500.0f, float night = 0.5f) {
    return Bytes().Vec(box).F32(turnRate).F32(sight).F32(night);
}

class MoverFixture : public VisibleFixture {
protected:
    MoverFixture() {
        mRecording.mObjects = &mObjects;
        SetWorldGame(&mRecording);
        SetWorldGround(&mPlane);
    }
    ~MoverFixture() override {
        SetWorldGround(nullptr);
        SetWorldGame(nullptr);
    }

    // A mover standing on the ground, following it, at rest and facing +x.
    template <typename T = Mover>
    T* MakeGrounded(const Vector3& position = Vector3::Zero(), uint32_t placement = 0) {
        auto* mover = new T;
        mover->vs.mPlacement = VObject::kFollowTerrain | placement;
        mover->ms.mMaxSpeed = 100.0f;
        mover->ms.mAcceleration = 20.0f;
        mover->ms.mSlopeLimit = 1.0f;
        mover->SetPosition(position);
        return mover;
    }

    RecordingGame mRecording;
    PlaneGround mPlane;
};
