/*
 * Keeps a marker on one unit and draws it in the style the status-box mode asks for.
 * SpawnCreatureHalo creates the object from its template and calls Setup, which stores the unit's
 * id and lets Build load the army's sprites and fill the particle sphere. From then on Step
 * follows the unit, rebuilds when its army or radius changes and refreshes the mode that Draw
 * chooses by. The unit is looked up by id each time, so a halo whose unit is gone finds null and
 * removes itself.
 */
#include "units/Halo.h"

#include "common/renderer/Renderer.h"
#include "units/Creature.h"
#include "units/EffectRecipes.h"
#include "world/EffectTextures.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <strings.h>

namespace {

HaloIcons gDefaultIcons;
// Never null: SetHaloIcons turns null into the default object, so GetHaloIcons can dereference it
// unchecked.
HaloIcons* gIcons = &gDefaultIcons;

constexpr int32_t kHealthSprites = 15;

// The point `distance` beyond `point` on the line from the viewer.
Vector3 BeyondFromViewer(const Vector3& point, const Vector3& viewer, float distance) {
    // With the viewer at (0, 0, 100), the point at the origin and a distance of 5, the result is
    // (0, 0, -5). A viewer practically on the point gives no direction, and the point comes back
    // unchanged instead of being divided by zero.
    const Vector3 away = point - viewer;
    const float length = away.Length();
    return length > 1e-6f ? point + away * (distance / length) : point;
}

bool CountdownRuns(const Creature& creature) {
    return creature.sv.mSelfDestructTimer > 0.0f || creature.sv.mTerrifyTimer > 0.0f ||
           creature.mPulseTimer > 0.0f;
}

} // namespace

void SpawnCreatureHalo(const Creature& creature) {
    constexpr int32_t kNeutralArmy = 5;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects || creature.mIsArmyKind || creature.s.mPlayerId == kNeutralArmy ||
        objects->Find(creature.s.mId) != &creature)
        return; // templates and army kinds go without
    const GameThing* found = objects->FindTemplate(String("Halo"));
    if (!found || !(found->mTypeBits2 & type_bits::kSpecialFx))
        return;
    // An inactive halo does not count, so a creature whose old halo has been switched off still
    // gets a new one.
    for (GameThing* object : objects->GetAllObjects()) {
        const auto* halo = dynamic_cast<const Halo*>(object);
        if (halo && halo->s.mbActive && halo->mTrackedId == creature.s.mId)
            return;
    }
    auto* halo = dynamic_cast<Halo*>(objects->CreateFromTemplate(found, creature.s.mPosition));
    if (!halo)
        return;
    const bool fixedRing = strcasecmp(creature.mName.GetText(), "MindLord") == 0 ||
                           strcasecmp(creature.mName.GetText(), "Spectre") == 0;
    halo->Setup(creature.s.mPlayerId, creature.s.mId, fixedRing ? 2 : GetStatusBoxMode());
}

void SetHaloIcons(HaloIcons* icons) {
    gIcons = icons ? icons : &gDefaultIcons;
}

HaloIcons& GetHaloIcons() {
    return *gIcons;
}

const char* ArmyParticleTexture(int32_t army) {
    switch (army) {
    case 2:
        return "army2_particle";
    case 3:
        return "army3_particle";
    case 4:
        return "army4_particle";
    default:
        return "army1_particle";
    }
}

const char* ArmyRingTexture(int32_t army) {
    switch (army) {
    case 2:
        return "army2ring";
    case 3:
        return "army3ring";
    case 4:
        return "army4ring";
    default:
        return "army1ring";
    }
}

// Scales hit points to 0..14 and cuts off the fraction: 50 of 100 gives 7, 1 of 100 gives 0, and
// only full health reaches 14. Slight overfill still shows sprite 14 (107 of 100 is 14.98), while
// 108 of 100 passes 15 and gives -1, as negative hit points do.
int32_t HealthSpriteIndex(int32_t current, int32_t total) {
    if (total <= 0)
        return -1;
    const float share = 14.0f * float(current) / float(total);
    if (!(share >= 0.0f) || share >= float(kHealthSprites))
        return -1;
    return int32_t(share);
}

// A creature of radius 40 keeps 40, one of radius 30 gets 18, and a building of radius 50 gets 30
// because the large-unit rule is for creatures.
float HaloRadiusFor(const GameThing& object) {
    const float radius = object.GetCollisionRadius();
    const bool large =
        (object.ObjectTypeBits & type_bits::kCreature) && radius >= Halo::kLargeUnitRadius;
    return large ? radius : radius * 0.6f;
}

Halo::Halo() {
    TrackSprite(mRing);
}

// Only the base part is copied. The sphere, sprites, army and tracked id start from their
// defaults, so a clone shows nothing useful until Setup has run.
Halo::Halo(const Halo& other) : EffectKind(other) {
    TrackSprite(mRing);
}

VObject* Halo::FindTracked() const {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    GameThing* object = objects ? objects->Find(mTrackedId) : nullptr;
    // The type bit is tested before the cast, since static_cast itself checks nothing.
    return object && (object->ObjectTypeBits & type_bits::kVObject) ? static_cast<VObject*>(object)
                                                                    : nullptr;
}

void Halo::Setup(int32_t army, int32_t trackedId, int32_t mode) {
    // The id must be stored before FindTracked and Build, which both look the unit up through it.
    mTrackedId = trackedId;
    mMode = mode;
    const VObject* unit = FindTracked();
    Build(army, unit ? HaloRadiusFor(*unit) : mRadius);
}

void Halo::Build(int32_t army, float radius) {
    mArmy = army;
    mRadius = radius;
    LoadEffectSprite(mParticle, ArmyParticleTexture(army), 0.05f, 0.35f, 1, 1);
    LoadEffectSprite(mRing, ArmyRingTexture(army), 0.12f * radius, 0.35f, 1, 1);
    // The sphere points at this halo's own sprite, so mParticle has to live as long as mSphere.
    mSphere.mSprite = &mParticle;
    const VObject* unit = FindTracked();
    const Vector3 centre = unit ? unit->s.mPosition : s.mPosition;
    mSphere.Setup(1, DetailCount(10.0f), 1, Matrix43(), centre, GetEffectViewerPosition(),
                  radius * 1.8f);
    mSphere.SetLifetime(0.5f);
    mSphere.mContinuous = 1;
    mSphere.EmitAll();
}

void Halo::Step(float seconds) {
    mSphere.mAwayPoint = GetEffectViewerPosition();
    VObject* unit = FindTracked();
    if (!unit) {
        RemoveWorldObject(s.mId);
        return;
    }
    // The particles advance in mode 1 alone; in the other modes the sphere keeps its last state
    // until the mode returns or Build refills it.
    if (mMode == 1) {
        mSphere.mCentre = unit->s.mPosition;
        mSphere.Update(seconds);
    }
    SetPosition(unit->s.mPosition);
    const float radius = HaloRadiusFor(*unit);
    // Catches a unit that changes owner or size. The exact float comparison works because mRadius
    // holds an earlier result of the same function, so an unchanged unit causes no rebuild.
    if (unit->s.mPlayerId != mArmy || radius != mRadius)
        Build(unit->s.mPlayerId, radius);
    mMode = GetStatusBoxMode();
}

void Halo::Draw(const Vector3& viewer) {
    const VObject* unit = FindTracked();
    switch (mMode) {
    case 1:
        if (unit && unit->IsVisibleToLocalPlayer() && GetWorldGame().ShowMarkers())
            mSphere.Draw();
        break;
    case 2:
        // The ring is set 5 units farther from the viewer than the unit, so it lies behind the
        // unit on screen.
        if (unit && unit->IsVisibleToLocalPlayer())
            DrawFacingViewer(mRing, viewer, BeyondFromViewer(s.mPosition, viewer, 5.0f));
        break;
    case 3:
    case 4:
        if (unit)
            DrawStatus(*unit, viewer);
        break;
    default:
        break;
    }
}

void Halo::DrawStatus(const VObject& unit, const Vector3& viewer) {
    RenderStates& states = gRenderer.mRenderStates;
    // Paired with the Pop at the end; a return added in between would leave the filter change on
    // the stack.
    states.Push(kMaskTextureFilter);
    states.SetTextureFilter(FilterMipNearest);
    HaloIcons& icons = GetHaloIcons();
    // The pictures stack upward from here: army marker at the base, health 1 higher, task icon 6
    // higher. For a unit of collision radius 20 the base is 25 above its position.
    const Vector3 base = BeyondFromViewer(unit.s.mPosition, viewer, 5.0f) +
                         Vector3(0.0f, 0.0f, unit.GetCollisionRadius() + 5.0f);
    if (AnimatedSprite* marker = icons.GetArmyMarker(unit.s.mPlayerId))
        DrawFacingViewer(*marker, viewer, base);
    if (mMode == 4 && (unit.ObjectTypeBits & type_bits::kCreature)) {
        const auto& creature = static_cast<const Creature&>(unit);
        const int32_t local = GetServerFront().GetLocalPlayer();
        if (unit.s.mPlayerId == local || GetWorldGame().AreAllied(unit.s.mPlayerId, local, 8)) {
            AnimatedSprite* icon =
                CountdownRuns(creature) ? icons.GetCountdownIcon() : icons.GetTaskIcon(unit);
            // The countdown is tested again so that a missing countdown icon is not replaced by
            // the moving icon.
            if (!icon && !CountdownRuns(creature) && creature.IsMoving())
                icon = icons.GetMovingIcon();
            if (icon)
                DrawFacingViewer(*icon, viewer, base + Vector3(0.0f, 0.0f, 6.0f));
        }
    }
    const int32_t index = HealthSpriteIndex(unit.vs.mCurHitPoints, unit.vs.mTotalHitPoints);
    if (index >= 0)
        if (AnimatedSprite* health = icons.GetHealthSprite(index))
            DrawFacingViewer(*health, viewer, base + Vector3(0.0f, 0.0f, 1.0f));
    states.Pop();
}
