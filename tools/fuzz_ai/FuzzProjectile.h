#pragma once
// A shot's state record from arbitrary bytes: a record it reads must write back and read again
// to the same bytes, and the shot it makes must fly, detonate and write without fault.

#include "foundation/Buffer.h"
#include "units/Projectile.h"
#include "world/ObjectMessages.h"

#include <cstdint>
#include <string>

inline std::string WrittenShot(Projectile& shot, int id) {
    Buffer out(uint16_t(4096));
    shot.HandleMessage(id, reinterpret_cast<intptr_t>(&out), 0);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetOffset());
}

// Shot is Projectile or one of its kinds with a state record of its own (BuildingProj).
template <typename Shot = Projectile>
void FuzzProjectileState(const uint8_t* data, std::size_t size, bool saved) {
    const int readId = saved ? MsgReadState : MsgReadNetworkState;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Buffer in(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    Shot shot;
    shot.HandleMessage(readId, reinterpret_cast<intptr_t>(&in), 0);
    if (in.HasFailed())
        return;
    std::string once = WrittenShot(shot, readId - 1);
    Buffer again(reinterpret_cast<uint8_t*>(once.data()), once.size());
    Shot copy;
    copy.HandleMessage(readId, reinterpret_cast<intptr_t>(&again), 0);
    if (again.HasFailed() || WrittenShot(copy, readId - 1) != once)
        __builtin_trap();
    for (int32_t mode = 0; mode < Projectile::kMotionModes; ++mode) {
        copy.mMotionMode = mode;
        float elapsed = 0.25f;
        copy.HandleMessage(mode % 2 ? MsgClientTick : MsgTick, reinterpret_cast<intptr_t>(&elapsed),
                           0);
        copy.AimBallistic(Vector3(float(mode) * 100.0f, 50.0f, -20.0f));
    }
    copy.Detonate(nullptr);
    copy.Detonate(&shot);
}
