/*
 * A projectile that becomes a building when it hits the ground. The template index of that
 * building travels in the state records ahead of the base projectile's fields. Land spawns the
 * template at the target point, rewards the thrower and removes the projectile, whether or not the
 * building could be raised.
 */
#include "units/BuildingProj.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "units/UnitActions.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectFactory.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <cmath>
#include <new>

namespace {

constexpr int kMsgExperience = 91;

} // namespace

BuildingProj::BuildingProj() {
    ObjectTypeBits |= type_bits::kBuildingProj;
}

BuildingProj::BuildingProj(const BuildingProj& other)
    : Projectile(other), mBuildingIndex(other.mBuildingIndex) {
    ObjectTypeBits |= type_bits::kBuildingProj;
}

int BuildingProj::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgCollision:
        // Only the ground stops a seed: it flies through whatever it meets on the way.
        if (FindUnitObject(int32_t(arg1)))
            return 0;
        // An id that finds no object counts as the ground. The base class does not get this
        // message, because Land has already removed the projectile.
        Land();
        return 1;
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            reinterpret_cast<Buffer*>(arg1)->WriteU32(mBuildingIndex);
        // The base then writes its own fields behind the index; reading below keeps the same
        // order.
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1) {
            auto& buffer = *reinterpret_cast<Buffer*>(arg1);
            if (!buffer.GetCursor())
                break; // a buffer without data skips the record
            // Returning here keeps the base from reading its fields at a wrong place after a short
            // record.
            if (!CheckRecordRoom(buffer, 4, "BuildingProj state", s.mId) ||
                !buffer.ReadU32(mBuildingIndex))
                return 0;
        }
        break;
    default:
        break;
    }
    return Projectile::HandleMessage(id, arg1, arg2);
}

void BuildingProj::Land() {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    const GameThing* prototype =
        objects ? objects->GetTemplateAt(int32_t(mBuildingIndex)) : nullptr;
    Vector3 site = s.mPosition;
    if (objects)
        mTarget.GetPosition(*objects, site);
    GameThing* building = prototype ? SpawnUnitObject(s.mPlayerId, *prototype, site) : nullptr;
    if (!building) {
        gDebugger << "BuildingProj " << s.mId << ": no building of template " << mBuildingIndex
                  << " could be raised\n"
                  << std::flush;
        gDebugger.Flush();
    } else if (GameThing* owner = FindUnitObject(mOwnerId);
               owner && (building->ObjectTypeBits & type_bits::kVObject)) {
        // The type bit tested above is what makes this unchecked cast valid.
        const auto& raised = static_cast<const VObject&>(*building);
        const float worth =
            raised.GetRequiredAnima(0) + raised.GetRequiredAnima(1) + raised.GetRequiredAnima(2);
        // Costs of 100, 50 and 25 are worth 175, and a quarter of that, 43.75, becomes 43 points.
        // A total below 4 truncates to 0 and sends nothing.
        const int32_t experience = int32_t(std::trunc(kExperienceShare * worth));
        if (experience > 0)
            SendUnitMessage(owner, kMsgExperience, experience, 0);
    }
    // Last, since the steps above still read the projectile's id, owner and target.
    RemoveUnitObject(*this);
}

namespace {

GameThing* MakeBuildingProj() {
    return new (std::nothrow) BuildingProj();
}

} // namespace

void RegisterBuildingProjClass() {
    SetClassMaker("BuildingProj", MakeBuildingProj);
}
