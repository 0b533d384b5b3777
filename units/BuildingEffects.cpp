// What a building shows besides its model: smoke and dust while it rises, sparks while it
// produces, and the blasts of a hive and a mine when they go.

#include "server/ServerFront.h"
#include "units/AnimaPlant.h"
#include "units/Building.h"
#include "units/Explosions.h"
#include "units/Gore.h"
#include "units/HiveBld.h"
#include "units/Mine.h"
#include "units/Sprays.h"
#include "units/UnitActions.h"
#include "units/Zots.h"
#include "world/ObjectDatabase.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <memory>

namespace {

constexpr float kHiveBlastSize = 0.8f;
constexpr float kMineBlastSize = 0.96f;

Explosion1* SpawnBlast(const Vector3& at) {
    return dynamic_cast<Explosion1*>(SpawnEffect("Explosion1", at));
}

} // namespace

void Building::MakeDebris() {
    RemoveDebris();
    if (auto* debris = dynamic_cast<Debris*>(SpawnEffect("Debris", s.mPosition))) {
        debris->Setup();
        mDebrisId = uint32_t(debris->s.mId);
    }
}

void Building::RemoveDebris() {
    RemoveWorldEffect(mDebrisId);
}

void Building::StartDebris() {
    if (IsComplete()) {
        StopDebris();
        return;
    }
    if (auto* debris = dynamic_cast<Debris*>(FindWorldObject(mDebrisId)))
        debris->StartEmitting();
    else
        MakeDebris();
}

void Building::StopDebris() {
    if (auto* debris = dynamic_cast<Debris*>(FindWorldObject(mDebrisId)))
        debris->StopEmitting();
}

void Building::StartZots() {
    if (!GetServerFront().IsServer() || mZotsKind == 0 || FindWorldObject(mZotsId))
        return;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    const auto* found =
        objects ? dynamic_cast<const Zots*>(objects->FindTemplate(String("Zots"))) : nullptr;
    if (!found)
        return;
    // The sparks are laid out on the building's shape: a copy of the template takes its kind
    // and bearing before it is made, so that the copies every machine makes agree.
    std::unique_ptr<Zots> layout(static_cast<Zots*>(found->Clone()));
    layout->mBuildingKind = int32_t(mZotsKind);
    layout->vs.mHeading = vs.mHeading;
    layout->vs.mOrientation = vs.mOrientation;
    if (GameThing* zots = SpawnUnitObject(s.mPlayerId, *layout, s.mPosition))
        mZotsId = uint32_t(zots->s.mId);
}

void Building::StopZots() {
    if (GetServerFront().IsServer())
        RemoveWorldEffect(mZotsId);
}

void HiveBld::StartDebris() {
    // A hive makes its construction debris once and never restarts it.
    if (IsComplete())
        StopDebris();
    else if (!FindWorldObject(mDebrisId))
        MakeDebris();
}

void HiveBld::SpawnGibs() {
    if (Explosion1* blast = SpawnBlast(s.mPosition))
        blast->SetupYellowBlastAnim(kHiveBlastSize);
    Building::SpawnGibs();
}

void Mine::SpawnGibs() {
    if (Explosion1* blast = SpawnBlast(s.mPosition))
        blast->SetupExplosionAnim(kMineBlastSize);
    Building::SpawnGibs();
}

void AnimaPlant::StartBurst() {
    if (auto* burst = dynamic_cast<AnimaBurst*>(FindWorldObject(mBurstId))) {
        burst->Restart(mAnimaKind);
        return;
    }
    if (auto* burst = dynamic_cast<AnimaBurst*>(SpawnEffect("AnimaBurst", s.mPosition))) {
        burst->Setup(mAnimaKind);
        mBurstId = uint32_t(burst->s.mId);
    }
}

void AnimaPlant::StopBurst() {
    RemoveWorldEffect(mBurstId);
}
