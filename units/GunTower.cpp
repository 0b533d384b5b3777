/*
 * Runs a building with a turning turret that shoots at targets. FireAt is the way in: it waits for
 * the reload, starts a turn if the turret points elsewhere, or notes the target and starts the
 * firing animation. The tick carries out the turn and counts the reload down, and the animation's
 * trigger calls Fire, which hands the shot to one maker function shared by the towers. Turret
 * angles are absolute headings in radians, so drawing and the launch point subtract the building's
 * own heading.
 */
#include "units/GunTower.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "units/Projectile.h"
#include "world/BufferFields.h"
#include "world/ObjectClassInfo.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <cmath>
#include <istream>
#include <numbers>

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSamePointSquared = 0.001f;
// Radians added to whatever tolerance the caller of IsFacing gives.
constexpr float kFacingSlack = 0.01f;

// Null until SetShotMaker is called, and until then Fire does nothing.
GunTower::ShotMaker gShotMaker = nullptr;

// Brings an angle into the range from 0 to a full turn. The remainder keeps its sign, so minus a
// quarter turn comes out as three quarters; infinite or undefined input becomes 0.
float WrapAngle(float radians) {
    if (!std::isfinite(radians))
        return 0.0f;
    radians = std::fmod(radians, kTwoPi);
    return radians < 0.0f ? radians + kTwoPi : radians;
}

} // namespace

void GunTower::SetShotMaker(ShotMaker maker) {
    gShotMaker = maker;
}

GunTower::ShotMaker GunTower::GetShotMaker() {
    return gShotMaker;
}

// Has the signature of a shot maker but sends the damage straight to the target, with no flight.
bool GunTower::HitAtOnce(GameThing& shooter, const GameThing& shot, const Vector3& from,
                         GameThing& target, float damageFactor) {
    (void)shot, (void)from;
    // The added half rounds to the nearest whole number for positive damage. The message carries
    // the amount above its low eight bits.
    const int32_t amount = int32_t(float(kDirectHitDamage) * damageFactor + 0.5f);
    GetWorldGame().SendMessageToObject(&target, MsgDamage, amount << 8, shooter.s.mId);
    return true;
}

// Shot templates that are projectiles are launched, and other templates hit at once. False means
// that the launch gave no projectile.
bool GunTower::FireShot(GameThing& shooter, const GameThing& shot, const Vector3& from,
                        GameThing& target, float damageFactor) {
    if (const auto* projectile = dynamic_cast<const Projectile*>(&shot))
        return FireProjectile(shooter, *projectile, from, target, damageFactor) != nullptr;
    return HitAtOnce(shooter, shot, from, target, damageFactor);
}

GunTower::GunTower() {
    ObjectTypeBits |= type_bits::kGunTower;
}

// The reload timer and the cached shot template are not taken over, so the copy finds its template
// by name when it first needs it.
GunTower::GunTower(const GunTower& other)
    : Building(other), mFireRate(other.mFireRate), mProjectileName(other.mProjectileName),
      mDamageFactor(other.mDamageFactor), mTurretNodeName(other.mTurretNodeName),
      mTurretAngle(other.mTurretAngle), mTurnRate(other.mTurnRate), mTurning(other.mTurning),
      mTurnTarget(other.mTurnTarget), mTurretValue(other.mTurretValue), mTargetId(other.mTargetId) {
    ObjectTypeBits |= type_bits::kGunTower;
    mRecordValue1 = other.mRecordValue1;
    mRecordValue2 = other.mRecordValue2;
}

// In state buffers the tower's part comes before the base class's part, both in writing and in
// reading.
int GunTower::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            WriteTowerState(*reinterpret_cast<Buffer*>(arg1));
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        // Stops here because the base would otherwise go on reading from the wrong place.
        if (arg1 && !ReadTowerState(*reinterpret_cast<Buffer*>(arg1)))
            return 0;
        break;
    case MsgTick:
        if (arg1) {
            const float seconds = *reinterpret_cast<const float*>(arg1);
            if (IsComplete() && mTurning)
                TurnStep(seconds);
            // Counts on while the tower is incomplete and runs below zero, which FireAt treats as
            // ready.
            mReloadTimer -= seconds;
        }
        DrawTurret();
        break;
    case MsgClientTick:
        DrawTurret();
        break;
    case MsgRead: {
        // In this record the base's part comes first, unlike in the state buffers. The fields
        // after it are read in file order, and the first failure ends the reading.
        if (!Building::HandleMessage(id, arg1, arg2) || !arg1)
            return 0;
        auto& file = *reinterpret_cast<std::istream*>(arg1);
        return ReadRecordF32(file, mFireRate) &&
                       ReadNameField(file, kNameFieldSize, mProjectileName) &&
                       ReadRecordF32(file, mDamageFactor) &&
                       ReadNameField(file, kNameFieldSize, mTurretNodeName)
                   ? 1
                   : 0;
    }
    case MsgAnimationTrigger:
        if (arg1 == kAnimFire || arg1 == kAnimFire2)
            Fire();
        break;
    default:
        break;
    }
    return Building::HandleMessage(id, arg1, arg2);
}

// The order and widths must match ReadTowerState, which has no field tags to go by.
void GunTower::WriteTowerState(Buffer& buffer) const {
    buffer.WriteF32(mTurretAngle);
    buffer.WriteF32(mTurnRate);
    buffer.WriteU8(mTurning);
    WriteField(buffer, mTurnTarget);
    buffer.WriteF32(mTurretValue);
    buffer.WriteF32(mFireRate);
    buffer.WriteText(mProjectileName);
    buffer.WriteF32(mDamageFactor);
    buffer.WriteText(mTurretNodeName);
    buffer.WriteF32(mReloadTimer);
}

bool GunTower::ReadTowerState(Buffer& buffer) {
    if (!buffer.GetCursor())
        return true;
    // The fixed part before the first text, 29 bytes. What follows has a variable length and is
    // checked piece by piece.
    constexpr std::size_t kLeadingBytes = 4 + 4 + 1 + 12 + 4 + 4;
    if (!CheckRecordRoom(buffer, kLeadingBytes, "Gun tower state", s.mId))
        return false;
    // Everything is read into locals first, so a record that breaks off leaves the tower as it
    // was.
    float angle = 0.0f, rate = 0.0f, value = 0.0f, fireRate = 0.0f, factor = 0.0f, reload = 0.0f;
    uint8_t turning = 0;
    Vector3 target;
    String projectile, turret;
    buffer.ReadF32(angle);
    buffer.ReadF32(rate);
    buffer.ReadU8(turning);
    ReadField(buffer, target);
    buffer.ReadF32(value);
    buffer.ReadF32(fireRate);
    if (!buffer.ReadText(projectile) || !CheckRecordRoom(buffer, 4, "Gun tower state", s.mId) ||
        !buffer.ReadF32(factor) || !buffer.ReadText(turret) ||
        !CheckRecordRoom(buffer, 4, "Gun tower state", s.mId) || !buffer.ReadF32(reload)) {
        CheckRecordRoom(buffer, buffer.GetRemaining() + 1, "Gun tower state", s.mId);
        return false;
    }
    mTurretAngle = WrapAngle(angle);
    mTurnRate = rate;
    mTurning = turning ? 1 : 0;
    mTurnTarget = target;
    mTurretValue = value;
    mFireRate = fireRate;
    // The cached template belongs to the old name, so a new name forces a fresh lookup. An equal
    // name keeps the cache.
    if (!(mProjectileName == projectile))
        mProjectilePrototype = nullptr;
    mProjectileName = projectile;
    mDamageFactor = factor;
    mTurretNodeName = turret;
    mReloadTimer = reload;
    return true;
}

bool GunTower::LoadProjectilePrototype() {
    if (mProjectilePrototype)
        return true;
    if (IsEmptyName(mProjectileName))
        return false;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    mProjectilePrototype = objects ? objects->FindTemplate(mProjectileName) : nullptr;
    if (!mProjectilePrototype) {
        gDebugger << "GunTower " << s.mId << ": no shot template " << mProjectileName.GetText()
                  << '\n'
                  << std::flush;
        gDebugger.Flush();
        mProjectileName = String("");
    }
    return mProjectilePrototype != nullptr;
}

// True means that the tower can deal with the target, not that a shot has left: it may be
// reloading or still turning. The caller has to ask again for the shot to follow.
bool GunTower::FireAt(GameThing& target) {
    // A rate of 0 or below never fires (a negative one would fire at every chance).
    if (!LoadProjectilePrototype() || !(mFireRate > 0.0f))
        return false;
    if (mReloadTimer > 0.0f)
        return true;
    if (!IsFacing(target.s.mPosition, kFacingTolerance)) {
        mTurnTarget = target.s.mPosition;
        mTurning = 1;
        return true;
    }
    // Keeps the id and not a pointer, since the target may be gone when the animation triggers the
    // shot.
    mTargetId = uint32_t(target.s.mId);
    // The rate is in shots per second: a rate of 2 gives a wait of 0.5 s.
    mReloadTimer = 1.0f / mFireRate;
    // Without a firing animation to trigger the shot, it leaves at once.
    if (!SetAnimation(kAnimFire, false, false))
        Fire();
    return true;
}

float GunTower::GetSightFactor() const {
    return GetWorldGround().IsNight() ? mRecordValue2 : 1.0f;
}

bool GunTower::IsFacing(const Vector3& point, float tolerance) const {
    const float dx = point.x - s.mPosition.x, dy = point.y - s.mPosition.y;
    const float squared = dx * dx + dy * dy;
    // A target on the tower's own spot has no direction, so it counts as faced and the division by
    // its length is avoided.
    if (squared <= kSamePointSquared)
        return true;
    const float length = std::sqrt(squared);
    // The cosine of the angle between the turret and the target, with height ignored.
    const float dot = dx / length * std::cos(mTurretAngle) + dy / length * std::sin(mTurretAngle);
    // Rounding can push the cosine just above 1, where acos has no value.
    if (dot >= 1.0f)
        return true;
    // More than a quarter turn away is refused whatever the tolerance.
    if (dot < 0.0f)
        return false;
    return std::acos(dot) <= tolerance + kFacingSlack;
}

void GunTower::TurnStep(float seconds) {
    const float desired =
        WrapAngle(std::atan2(mTurnTarget.y - s.mPosition.y, mTurnTarget.x - s.mPosition.x));
    const float diff = desired - mTurretAngle;
    if (std::fabs(diff) < kTurnDone) {
        mTurning = 0;
        return;
    }
    // Picks the shorter way round. From 350 to 10 degrees the difference is -340, so the turret
    // turns in the positive direction through 20 degrees.
    const bool positive =
        (desired > mTurretAngle && diff < kPi) || (desired <= mTurretAngle && -diff > kPi);
    // The arc the short way round, so a turn across north does not overshoot.
    const float arc = std::fabs(diff) > kPi ? kTwoPi - std::fabs(diff) : std::fabs(diff);
    // Limited to the remaining arc, so the last step ends on the target angle.
    const float step = std::min(arc, mTurnRate * seconds);
    mTurretAngle = WrapAngle(mTurretAngle + (positive ? step : -step));
}

Vector3 GunTower::GetLaunchPoint() const {
    const Vector3* offset = ObjectClassInfo::Find(mName.GetText());
    // A tower the class table does not know shoots from its top, never from its foot.
    if (!offset)
        return s.mPosition + Vector3(0.0f, 0.0f, 2.0f * GetCenterHeight());
    // Scale is applied before rotation, because the offset is given along the model's own axes.
    Vector3 placed(offset->x * vs.mScale.x, offset->y * vs.mScale.y, offset->z * vs.mScale.z);
    Vector3 rotated;
    vs.mOrientation.Rotate(placed, rotated);
    // The orientation has already turned the offset with the building, so just the turret's extra
    // turn is added, about the vertical axis. A quarter turn takes (2, 0) to (0, 2).
    const float turn = mTurretAngle - vs.mHeading;
    const float c = std::cos(turn), sn = std::sin(turn);
    return s.mPosition +
           Vector3(rotated.x * c - rotated.y * sn, rotated.x * sn + rotated.y * c, rotated.z);
}

// Looks the target up again by its id. If it is gone no shot leaves, although FireAt has already
// started the reload.
void GunTower::Fire() {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    GameThing* target = mTargetId && objects ? objects->Find(int32_t(mTargetId)) : nullptr;
    if (!target || !LoadProjectilePrototype() || !gShotMaker)
        return;
    gShotMaker(*this, *mProjectilePrototype, GetLaunchPoint(), *target, mDamageFactor);
}

void GunTower::DrawTurret() {
    if (!IsComplete())
        return;
    if (ObjectAnimator* animator = GetAnimator()) {
        if (!IsEmptyName(mTurretNodeName))
            animator->SetPartTurn(mTurretNodeName, mTurretAngle - vs.mHeading);
        return;
    }
    // A model of one piece has no turret to turn: the whole tower faces the turret's way.
    if (std::fabs(vs.mHeading - mTurretAngle) > kTurnDone)
        SetHeading(mTurretAngle);
}
