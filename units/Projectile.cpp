/*
 * Carries a shot from launch to impact and saves and restores its state. FireProjectile spawns a
 * copy, scales its damage and launches it, which sets the target, the owner and, for ballistic
 * shots, the starting velocity. Tick messages then reach UpdateMotion, which moves the shot by its
 * motion mode, while collision messages reach Detonate, which sends the damage, spawns the effect
 * and removes the shot. Owner and target objects are held as ids and looked up when needed, so
 * either may vanish in mid-flight.
 */
#include "units/Projectile.h"

#include "units/BuildingProj.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "units/ShotClasses.h"
#include "units/UnitActions.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectFactory.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <cmath>
#include <istream>
#include <new>

namespace {

constexpr float kGravity = 9.81f;
constexpr float kQuarterGravitySquared = 24.059027f; // g² / 4
constexpr float kFortyFiveDegrees = 0.78539816f;
constexpr float kFirstTickSeconds = 0.01f;
constexpr float kArrivedSquared = 0.0001f;
const Vector3 kModelForward{1.0f, 0.0f, 0.0f};

// The record's target: a flag word, then the object id (two spare words) or the point.
constexpr std::size_t kFixedStateSize = 8 * 4 + 1;

} // namespace

Projectile::Projectile() {
    ObjectTypeBits |= type_bits::kProjectile;
    ms.mCurSpeed = ms.mMaxSpeed;
}

// A copy takes over the weapon data but starts its own life: age and last hit time begin at their
// defaults, and the movement function, which has a single owner, is not passed on.
Projectile::Projectile(const Projectile& other)
    : Mover(other), mMotionMode(other.mMotionMode), mDamageType(other.mDamageType),
      mDamage(other.mDamage), mOwnerId(other.mOwnerId), mTarget(other.mTarget),
      mSplashRadius(other.mSplashRadius), mImpactEffect(other.mImpactEffect),
      mImpactName(other.mImpactName) {
    // FireProjectile and ShooterOf cast to Projectile on the strength of this bit alone, so
    // nothing but a Projectile may carry it.
    ObjectTypeBits |= type_bits::kProjectile;
    ms.mCurSpeed = ms.mMaxSpeed;
}

Projectile::~Projectile() = default;

void Projectile::SetMovementFunction(std::unique_ptr<MovementFunction> function) {
    mMovementFunction = std::move(function);
}

// Type 3 with damage 50 packs to 3 + 50 * 256 = 12803. The amount has 24 bits, so a value outside
// -8388608 to 8388607 loses its top bits.
int32_t Projectile::GetDamageValue() const {
    return int32_t(uint32_t(mDamageType & 0xFF) | (uint32_t(mDamage) << 8));
}

bool Projectile::HasOwner() const {
    return FindUnitObject(mOwnerId) != nullptr;
}

// Cases that break go on to the Mover afterwards, so in a state buffer the shot's fields come
// before the Mover's, in writing and reading alike. The record of MsgRead runs the other way
// round, Mover part first. Changing one side of either order would misread the data.
int Projectile::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            WriteState(*reinterpret_cast<Buffer*>(arg1));
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1 && !ReadState(*reinterpret_cast<Buffer*>(arg1)))
            return 0;
        break;
    case MsgTick:
        // The shot moves itself; the mover's own steering and ground following stay out.
        if (arg1)
            UpdateMotion(*reinterpret_cast<const float*>(arg1));
        return VObject::HandleMessage(id, arg1, arg2);
    case MsgClientTick:
        if (arg1)
            UpdateMotion(*reinterpret_cast<const float*>(arg1));
        break;
    case MsgKilled:
        // Detonate sends damage under the shot's own id, so a kill reported to the shot is passed
        // on to whoever fired it.
        if (GameThing* owner = FindUnitObject(mOwnerId))
            owner->HandleMessage(id, arg1, arg2);
        return 1;
    case MsgCollision:
        // An id that finds no object gives null, which Detonate treats as a hit on the ground.
        Detonate(FindUnitObject(int32_t(arg1)));
        return 1;
    case MsgRead:
        if (!arg1 || !Mover::HandleMessage(id, arg1, arg2))
            return 0;
        return ReadProjectileRecord(*reinterpret_cast<std::istream*>(arg1)) ? 1 : 0;
    case MsgVisualsAfterLoad:
        ResolveImpactEffect();
        break;
    case MsgDump:
        if (arg1)
            *reinterpret_cast<Debugger*>(arg1) << "s.mDamage : " << mDamage << '\n' << std::flush;
        break;
    default:
        break;
    }
    return Mover::HandleMessage(id, arg1, arg2);
}

bool Projectile::ReadProjectileRecord(std::istream& file) {
    String impact;
    int32_t ignored = 0, mode = 0, type = 0;
    if (!ReadNameField(file, kNameFieldSize, impact) || !ReadI32(file, mDamage) ||
        !ReadRecordF32(file, mSplashRadius) || !ReadI32(file, ignored) || !ReadI32(file, mode) ||
        !ReadI32(file, type))
        return false;
    // Mode must be 0 to 7 and type 0 to 11 before either is stored; otherwise the read message
    // returns 0.
    if (mode < 0 || mode >= kMotionModes || type < 0 || type >= kDamageTypes) {
        gDebugger << "Projectile " << mName.GetText() << ": motion mode " << mode
                  << " or damage type " << type << " out of range\n"
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    mMotionMode = mode;
    mDamageType = type;
    mImpactName = impact;
    return true;
}

void Projectile::ResolveImpactEffect() {
    if (IsEmptyName(mImpactName)) {
        mImpactEffect = nullptr;
        return;
    }
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    mImpactEffect = objects ? objects->FindTemplate(mImpactName) : nullptr;
    // A missing template is logged but does not fail the load: the pointer stays null and Detonate
    // spawns no effect.
    if (!mImpactEffect) {
        gDebugger << "Projectile " << mName.GetText() << ": no impact template "
                  << mImpactName.GetText() << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
}

// Both kinds of target fill three words, the point or the id with two zeros, so the part before
// the effect's name is 33 bytes either way. ReadState must follow the same order.
void Projectile::WriteState(Buffer& buffer) const {
    buffer.WriteI32(mMotionMode);
    buffer.WriteI32(mDamageType);
    buffer.WriteI32(mDamage);
    buffer.WriteI32(mOwnerId);
    buffer.WriteU32(mTarget.mIsPoint ? 1 : 0);
    if (mTarget.mIsPoint) {
        WriteField(buffer, mTarget.mPoint);
    } else {
        buffer.WriteI32(mTarget.mObjectId);
        buffer.WriteU32(0);
        buffer.WriteU32(0);
    }
    const GameThing* impact = mImpactEffect;
    buffer.WriteU8(impact ? 1 : 0);
    if (impact)
        buffer.WriteText(impact->mName);
}

// Reads into locals and assigns only after the range checks, so a rejected record leaves the
// shot's own fields as they were.
bool Projectile::ReadState(Buffer& buffer) {
    if (!buffer.GetCursor())
        return true; // a buffer without data skips the record
    if (!CheckRecordRoom(buffer, kFixedStateSize, "Projectile state", s.mId))
        return false;
    int32_t mode = 0, type = 0, damage = 0, owner = 0;
    uint32_t isPoint = 0;
    Target target;
    buffer.ReadI32(mode);
    buffer.ReadI32(type);
    buffer.ReadI32(damage);
    buffer.ReadI32(owner);
    buffer.ReadU32(isPoint);
    if (isPoint) {
        target.mIsPoint = true;
        ReadField(buffer, target.mPoint);
    } else {
        uint32_t spare[2];
        buffer.ReadI32(target.mObjectId);
        buffer.ReadU32(spare[0]);
        buffer.ReadU32(spare[1]);
    }
    uint8_t hasImpact = 0;
    buffer.ReadU8(hasImpact);
    String impact;
    if (hasImpact && !buffer.ReadText(impact)) {
        // The name lies beyond the 33 bytes checked above. Asking for one byte more than remains
        // reports its shortage through the same check.
        CheckRecordRoom(buffer, buffer.GetRemaining() + 1, "Projectile state", s.mId);
        return false;
    }
    if (mode < 0 || mode >= kMotionModes || type < 0 || type >= kDamageTypes || isPoint > 1) {
        gDebugger << "Projectile state of " << s.mId << ": motion mode " << mode << ", damage type "
                  << type << " or target kind " << isPoint << " out of range\n"
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    mMotionMode = mode;
    mDamageType = type;
    mDamage = damage;
    mOwnerId = owner;
    mTarget = target;
    mImpactName = hasImpact ? impact : String("");
    ResolveImpactEffect();
    return !buffer.HasFailed();
}

Vector3 Projectile::AimPoint(const GameThing& object) {
    return object.s.mPosition + Vector3(0.0f, 0.0f, kStickRaise * object.GetCenterHeight());
}

void Projectile::FaceAlong(const Vector3& direction) {
    if (direction.LengthSquared() > 0.0f)
        vs.mOrientation = RotationBetween(kModelForward, direction);
}

// Written as a negated "inside" test so that a NaN coordinate counts as outside. Height plays no
// part, and without a known world size the answer is false.
bool Projectile::HasLeftWorld() const {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    float sizeX = 0.0f, sizeY = 0.0f;
    if (!objects || !objects->GetTerrain().GetWorldSize(sizeX, sizeY))
        return false;
    const Vector3& p = s.mPosition;
    return !(p.x >= 0.0f && p.y >= 0.0f && p.x <= sizeX && p.y <= sizeY);
}

// Modes 2, 4 and 5 have no case of their own and, like mode 0, reach the straight flight after the
// switch.
void Projectile::UpdateMotion(float seconds) {
    switch (mMotionMode) {
    case kStick: {
        if (GameThing* target = mTarget.mIsPoint ? nullptr : FindUnitObject(mTarget.mObjectId))
            SetPosition(AimPoint(*target));
        else if (mTarget.mIsPoint)
            SetPosition(mTarget.mPoint);
        // Detonate measures its rehit interval on this clock too.
        mAge += seconds;
        if (mAge > mStickDuration)
            RemoveUnitObject(*this);
        return;
    }
    case kBallistic: {
        // Gravity acts before the move, so the new speed carries this step: rising at 10 with a
        // 0.1 second tick, the speed drops to 9.019 and the shot climbs 0.9019.
        ms.mVelocity.z -= kGravity * seconds;
        SetVelocity(ms.mVelocity);
        FaceAlong(ms.mVelocity);
        UpdateCollisionCenter();
        SetPosition(s.mPosition + ms.mVelocity * seconds);
        return;
    }
    case kStill:
        return;
    case kMovementFunction:
        if (mMovementFunction)
            mMovementFunction->Step(*this, seconds);
        return;
    default:
        break;
    }
    const float step = ms.mCurSpeed * seconds;
    Vector3 goal;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    // Without a target the shot flies on the way its model faces, so the orientation set by
    // earlier steps decides the path, not the velocity.
    if (!objects || !mTarget.GetPosition(*objects, goal)) {
        Vector3 facing;
        vs.mOrientation.Rotate(kModelForward, facing);
        SetPosition(s.mPosition + facing * step);
        // A shot that outlives its target and has no lifetime of its own would fly for ever.
        if (s.mDuration <= 0.0f && HasLeftWorld())
            RemoveUnitObject(*this);
        return;
    }
    const Vector3 d = goal - s.mPosition;
    const float distanceSquared = d.LengthSquared();
    // At speed 20 a 0.05 second tick gives a step of 1: from 3 away the shot advances by 1, from
    // 0.5 away it is put on the goal instead of overshooting. Within 0.01 it is left where it is.
    if (step * step <= distanceSquared) {
        const Vector3 direction = Normalized(d);
        FaceAlong(direction);
        ms.mVelocity = direction * ms.mCurSpeed;
        SetPosition(s.mPosition + direction * step);
    } else if (distanceSquared > kArrivedSquared) {
        SetPosition(goal);
    }
}

void Projectile::Detonate(GameThing* hit) {
    if (mMotionMode == kStick) {
        // A last hit time of -1 and an interval of 0.5 let a first hit at age 0 through; after it,
        // one at 0.4 is ignored and one at 0.5 counts.
        if (mAge - mLastHitTime < mRehitInterval)
            return;
        mLastHitTime = mAge;
    }
    if (!hit) {
        // Returning here skips damage, effect and removal, so the shot stays in the world: 3 units
        // from its owner, 9 < 25 and the ground contact is ignored. Once the owner is gone the
        // clearance no longer applies.
        const GameThing* owner = FindUnitObject(mOwnerId);
        if (owner &&
            DistanceSquared(owner->s.mPosition, s.mPosition) < kOwnerClearance * kOwnerClearance)
            return;
    } else if (hit->s.mId == mOwnerId || (hit->ObjectTypeBits & type_bits::kProjectile)) {
        return;
    }
    if (mDamage != 0) {
        const int32_t value = GetDamageValue();
        // A ground hit has no object to address, so it goes out by radius however small the splash
        // is.
        if (mSplashRadius >= kSingleTargetSplash || !hit)
            SendUnitMessageInRadius(s.mPosition, mSplashRadius, MsgDamage, value, s.mId);
        else
            SendUnitMessage(hit, MsgDamage, value, s.mId);
    }
    if (mImpactEffect)
        SpawnUnitObject(s.mPlayerId, *mImpactEffect, s.mPosition);
    // A sticking shot outlives its hits; UpdateMotion removes it when its duration is over.
    if (mMotionMode != kStick)
        RemoveUnitObject(*this);
}

// Solves g²/4 * T² + b * T + horizontal² + rise² = 0 for T, the square of the flight time. At
// speed 20 and a level point 20 away, b is -400, T about 1.07, and atan2(5.24, 20) gives about
// 14.7 degrees. At 50 away the discriminant is negative and 45 degrees is returned.
float Projectile::BallisticElevation(float speed, float horizontal, float rise) {
    const float b = kGravity * rise - speed * speed;
    const float discriminant =
        b * b - 4.0f * kQuarterGravitySquared * (horizontal * horizontal + rise * rise);
    if (!std::isfinite(discriminant) || discriminant < 0.0f)
        return kFortyFiveDegrees;
    // The smaller root is the shorter flight, hence the flatter of the two possible arcs.
    const float timeSquared = (-b - std::sqrt(discriminant)) / (2.0f * kQuarterGravitySquared);
    if (!(timeSquared >= 0.0f))
        return kFortyFiveDegrees;
    // atan2 keeps a point straight above or below (no horizontal distance) from dividing by 0.
    const float elevation = std::atan2(rise + 0.5f * kGravity * timeSquared, horizontal);
    return std::isfinite(elevation) ? elevation : kFortyFiveDegrees;
}

// Aims from the current position, so the shot must already stand at its launch point.
void Projectile::AimBallistic(const Vector3& point) {
    const float v = GetMaxSpeed();
    const float dx = point.x - s.mPosition.x, dy = point.y - s.mPosition.y;
    const float elevation =
        BallisticElevation(v, std::sqrt(dx * dx + dy * dy), point.z - s.mPosition.z);
    const float heading = std::atan2(dy, dx);
    const float flat = v * std::cos(elevation);
    SetVelocity(
        Vector3(flat * std::cos(heading), flat * std::sin(heading), v * std::sin(elevation)));
}

void Projectile::LaunchAtObject(GameThing& object, int32_t ownerId) {
    mTarget = Target::AtObject(object.s.mId);
    mOwnerId = ownerId;
    if (mMotionMode == kBallistic)
        AimBallistic(AimPoint(object));
}

// Overrides the template's motion mode. The current speed is raised to the top speed because
// AimBallistic reckons with that one.
void Projectile::LaunchAtPoint(const Vector3& point, int32_t ownerId) {
    mTarget = Target::AtPoint(point);
    mOwnerId = ownerId;
    SetCurSpeed(GetMaxSpeed());
    mMotionMode = kBallistic;
    AimBallistic(point);
}

Projectile* FireProjectile(GameThing& shooter, const Projectile& prototype,
                           const Vector3& launchPoint, GameThing& target, float damageFactor) {
    GameThing* spawned = SpawnUnitObject(shooter.s.mPlayerId, prototype, launchPoint);
    auto* shot = spawned && (spawned->ObjectTypeBits & type_bits::kProjectile)
                     ? static_cast<Projectile*>(spawned)
                     : nullptr;
    if (!shot)
        return nullptr;
    // The cast drops the fraction: 25 * 1.5 = 37.5 becomes 37. Only the copy changes, not the
    // prototype.
    shot->mDamage = int32_t(float(shot->mDamage) * damageFactor);
    shot->LaunchAtObject(target, shooter.s.mId);
    const float firstTick = kFirstTickSeconds;
    // Must follow the launch, since the motion needs the target. Going through HandleMessage lets
    // a derived shot's own tick handling run as well.
    shot->HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&firstTick), 0);
    return shot;
}

int32_t ShooterOf(const GameThing& object) {
    return (object.ObjectTypeBits & type_bits::kProjectile)
               ? static_cast<const Projectile&>(object).mOwnerId
               : 0;
}

namespace {

GameThing* MakeProjectile() {
    // Gives null instead of throwing when memory runs out.
    return new (std::nothrow) Projectile();
}

} // namespace

void RegisterProjectileClasses() {
    SetClassMaker("Projectile", MakeProjectile);
    RegisterBuildingProjClass();
    RegisterShotClasses();
}
