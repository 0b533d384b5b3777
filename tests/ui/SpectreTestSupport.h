#pragma once
// Shared by the viewpoint tests: stepped ticks, ground and water, a game clock and what the
// local player sees, and a hosted server whose database holds the objects a camera follows.

#include "foundation/Random.h"
#include "server/RealServer.h"
#include "server/RumbleList.h"
#include "server/ServerEnvironment.h"
#include "server/ServerFront.h"
#include "tests/world/WorldTestSupport.h"
#include "ui/Spectre.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>

constexpr float kPi = std::numbers::pi_v<float>;

class CameraEnvironment : public ServerEnvironment {
public:
    uint32_t GetTickCount() const override { return mTicks; }
    int32_t GetGameClock() const override { return mGameClock; }
    float GetTerrainHeight(float x, float y) const override {
        return mSlope ? mSlope(x, y) : mGround;
    }
    float GetWaterLevel() const override { return mWater; }
    bool IsVisibleToLocalPlayer(const GameThing& object) const override {
        return !mHidden.count(object.s.mId);
    }
    float mGround = 0.0f;
    float mWater = 0.0f;
    std::function<float(float, float)> mSlope;
    uint32_t mTicks = 1000000;
    int32_t mGameClock = 0;
    std::set<int32_t> mHidden;
};

// A visible object of a given radius, optionally moving.
class VisibleProbe : public ProbeThing {
public:
    explicit VisibleProbe(uint32_t typeBits) { ObjectTypeBits |= typeBits | type_bits::kVObject; }
    const Vector3* GetVelocity() const override { return &mVelocity; }
    Vector3 mVelocity = Vector3::Zero();
};

class SpectreTest : public ::testing::Test {
protected:
    SpectreTest() {
        Spectre::SetEnvironment(&mEnvironment);
        auto server = std::make_unique<RealServer>(&mObjects, &mEnvironment);
        mServer = server.get();
        InstallServer(std::move(server));
        mServer->AddPlayer(1, -1, "me");
        Random::Seed(7);
    }
    ~SpectreTest() override {
        ShutdownServer();
        ClearRumbleList();
        Spectre::SetEnvironment(nullptr);
        Spectre::SetCameraMode(0);
        Spectre::SetInvertMouse(false);
    }
    // An object of player `owner` at `position`, newest in the owner's list.
    VisibleProbe* Add(int32_t id, int32_t owner, uint32_t typeBits = type_bits::kCreature,
                      const Vector3& position = Vector3(1000, 1000, 0), float radius = 10.0f) {
        auto* object = new VisibleProbe(typeBits);
        object->s.mId = id;
        object->s.mPlayerId = owner;
        object->s.mPosition = position;
        object->s.mCollisionRadius = radius;
        EXPECT_TRUE(mObjects.AddObject(object));
        mServer->GetRecord(owner)->mObjects.PushFront(object);
        return object;
    }
    // Runs the camera for `seconds` in steps of `stepMs`.
    void Run(Spectre& spectre, float seconds, uint32_t stepMs = 20) {
        for (uint32_t ms = 0; ms < uint32_t(seconds * 1000.0f); ms += stepMs) {
            mEnvironment.mTicks += stepMs;
            spectre.Update();
        }
    }
    // A free camera of player 1 with the automatic camera off.
    std::unique_ptr<Spectre> MakeCamera(const Vector3& position, float heading = 0.0f) {
        auto spectre = std::make_unique<Spectre>();
        spectre->s.mPlayerId = 1;
        spectre->mAutoMode = 0;
        spectre->mPitchSpeed = 0.5f;
        const Quat facing =
            RotationBetween(Vector3(1, 0, 0), Vector3(std::cos(heading), std::sin(heading), 0.0f));
        spectre->SetPlacement(position, facing);
        return spectre;
    }
    static float PitchOf(const Spectre& spectre) {
        const Vector3 f = spectre.GetViewDirection();
        return std::atan2(f.z, std::sqrt(f.x * f.x + f.y * f.y));
    }

    CameraEnvironment mEnvironment;
    ObjectDatabase mObjects;
    RealServer* mServer = nullptr;
};
