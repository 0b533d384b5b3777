#pragma once
// Shared by the collision tests: a visible body with a velocity and a mass that records the
// contacts it is told of, a game that knows the shots' launchers, and a ground whose line of
// sight the tests set.

#include "tests/world/VisibleTestSupport.h"
#include "world/CollisionDetector.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <map>
#include <vector>

namespace shape {
constexpr int32_t S = collision_bits::kSphere | collision_bits::kCollidable;
constexpr int32_t C = collision_bits::kCylinder | collision_bits::kCollidable;
constexpr int32_t B = collision_bits::kBox | collision_bits::kCollidable;
// An active collider that yields.
constexpr int32_t kMover = collision_bits::kActiveCollider | collision_bits::kYields;
} // namespace shape

class Body : public VObject {
public:
    Body() = default;
    Body(const Body& other) = default;
    GameThing* Clone() const override { return new Body(*this); }
    const Vector3* GetVelocity() const override { return &mVelocity; }
    void SetVelocity(const Vector3& velocity) override { mVelocity = velocity; }
    float GetMass() const override { return mMass; }
    int32_t GetFountainState() const override { return mFountainState; }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgCollision)
            mContacts.push_back(int32_t(arg1));
        return VObject::HandleMessage(id, arg1, arg2);
    }

    // A shape of the radius around the position; a box is the cube of half side `half` on it.
    Body& Shape(int32_t type, const Vector3& position, float radius, float height = 0.0f) {
        s.mCollisionType = type;
        s.mCollisionRadius = radius;
        s.mCollisionCenter = Vector3(0.0f, 0.0f, height);
        SetPosition(position);
        return *this;
    }
    Body& Cube(float half) {
        mBounds = Boundbox(Vector3(-half, -half, -half), Vector3(half, half, half));
        return *this;
    }

    Vector3 mVelocity = Vector3::Zero();
    float mMass = 1.0f;
    int32_t mFountainState = 0;
    std::vector<int32_t> mContacts;
};

class CollisionGame : public FakeGame {
public:
    int32_t GetProjectileShooter(const GameThing& shot) const override {
        auto it = mShooters.find(&shot);
        return it == mShooters.end() ? 0 : it->second;
    }
    bool IsSpawnCentre(const GameThing& creature) const override {
        return mSpawnCentres.count(&creature) != 0;
    }
    std::map<const GameThing*, int32_t> mShooters;
    std::set<const GameThing*> mSpawnCentres;
};

class SightGround : public FakeGround {
public:
    bool LineOfSight(const Vector3& from, const Vector3& to, Vector3& hit) const override {
        mSightLines.emplace_back(from, to);
        if (!mBlocked)
            return false;
        hit = mBlockPoint;
        return true;
    }
    bool mBlocked = false;
    Vector3 mBlockPoint = Vector3::Zero();
    mutable std::vector<std::pair<Vector3, Vector3>> mSightLines;
};

// A database with the collision game and ground installed.
class CollisionFixture : public WorldFixture {
protected:
    CollisionFixture() {
        mGame.mObjects = &mObjects;
        SetWorldGame(&mGame);
        SetWorldGround(&mGround);
    }
    ~CollisionFixture() override {
        SetWorldGround(nullptr);
        SetWorldGame(nullptr);
    }

    // `classBits` join the body's own, as a class's would.
    Body* AddBody(int32_t id, int32_t type, const Vector3& position, float radius,
                  float height = 0.0f, uint32_t classBits = 0) {
        auto* body = new Body;
        body->ObjectTypeBits |= classBits;
        body->s.mId = id;
        body->Shape(type, position, radius, height);
        EXPECT_TRUE(mObjects.AddObject(body));
        return body;
    }
    CollisionDetector& Detector() { return mObjects.GetCollisionDetector(); }
    static std::vector<int32_t> IdsOf(const std::vector<GameThing*>& objects) {
        std::vector<int32_t> ids;
        for (const GameThing* object : objects)
            ids.push_back(object->s.mId);
        return ids;
    }
    static std::vector<int32_t> IdsOf(const CollisionHits& hits) {
        std::vector<int32_t> ids;
        hits.ForEach([&](GameThing* object) { ids.push_back(object->s.mId); });
        return ids;
    }

    CollisionGame mGame;
    SightGround mGround;
};
