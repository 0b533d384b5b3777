#pragma once
// The small world a netplay process plays: three armies of two walkers and a hive each. Walkers
// take a move order from the host's fan-out and walk to its point; the host sends each step to
// the clients as an actor update.

#include "server/ObjectDigest.h"
#include "server/Order.h"
#include "server/ServerUnit.h"
#include "world/GameThing.h"

#include <cstdint>
#include <memory>
#include <string>

class ObjectDatabase;

class Walker : public GameThing, public ServerUnit, public AI {
public:
    static constexpr float kSpeed = 1500.0f; // units a second

    Walker();
    Walker(const Walker& other);
    GameThing* Clone() const override { return new Walker(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    AI* GetAI() override { return this; }
    void QueueOrder(std::unique_ptr<Order> order) override { SetOrder(std::move(order)); }
    void CancelOrder(std::unique_ptr<Order>) override { mMoving = false; }
    void SetOrder(std::unique_ptr<Order> order) override;

private:
    void Step(float elapsedSeconds);
    bool mMoving = false;
    Vector3 mTarget = Vector3::Zero();
};

// Templates; with instances also each army's walkers (ids 10 + 10 x army, + 1) and hive (+ 2).
void BuildNetplayWorld(ObjectDatabase& objects, bool withInstances);
