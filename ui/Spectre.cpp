#include "ui/Spectre.h"

#include "foundation/Buffer.h"
#include "platform/Ticks.h"
#include "server/ServerEnvironment.h"
#include "server/ServerFront.h"
#include "ui/SpectreGeometry.h"
#include "world/ObjectFactory.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/ScenarioRecordSizes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <new>

using namespace spectre;

const ServerEnvironment* Spectre::sEnvironment = nullptr;
Spectre::TickSource Spectre::sTickSource = nullptr;
uint32_t Spectre::sTickSourceCount = 0;
int32_t Spectre::sCameraMode = 0;
bool Spectre::sInvertMouse = false;

namespace {

bool ReadF32(std::istream& file, float& value) {
    return bool(file.read(reinterpret_cast<char*>(&value), 4));
}

bool ReadI32(std::istream& file, int32_t& value) {
    return bool(file.read(reinterpret_cast<char*>(&value), 4));
}

bool ReadVector(std::istream& file, Vector3& v) {
    return ReadF32(file, v.x) && ReadF32(file, v.y) && ReadF32(file, v.z);
}

} // namespace

// The camera clock starts now: the first step moves by the time since construction only.
Spectre::Spectre()
    : mFollowDirection(DefaultFollowDirection()), mLastTick(Now()),
      mTickSourceCount(sTickSourceCount) {
    ObjectTypeBits |= type_bits::kSpectre;
    std::fill(std::begin(mStore.mCapacity), std::end(mStore.mCapacity), kAnimaCapacity);
}

Spectre::Spectre(const Spectre& other)
    : GameThing(other), ServerViewpoint(other), mPitchSpeed(other.mPitchSpeed),
      mViewDistance(other.mViewDistance), mFollowing(other.mFollowing),
      mFollowedId(other.mFollowedId), mRecordA(other.mRecordA), mRecordB(other.mRecordB),
      mForwardAxis(other.mForwardAxis), mSideAxis(other.mSideAxis), mUpAxis(other.mUpAxis),
      mFollowDirection(DefaultFollowDirection()), mTurnRate(other.mTurnRate),
      mMaxSpeed(other.mMaxSpeed), mHeading(other.mHeading), mSightRange(other.mSightRange),
      mNightFactor(other.mNightFactor), mLastTick(Now()), mTickSourceCount(sTickSourceCount) {
    ObjectTypeBits |= type_bits::kSpectre;
    std::copy(std::begin(other.mBounds), std::end(other.mBounds), std::begin(mBounds));
    std::fill(std::begin(mStore.mCapacity), std::end(mStore.mCapacity), kAnimaCapacity);
}

void Spectre::RegisterClass() {
    SetClassMaker("Spectre", []() -> GameThing* { return new (std::nothrow) Spectre; });
}

void Spectre::SetEnvironment(const ServerEnvironment* environment) {
    sEnvironment = environment;
}

void Spectre::SetCameraMode(int32_t mode) {
    sCameraMode = mode;
}

void Spectre::SetInvertMouse(bool invert) {
    sInvertMouse = invert;
}

void Spectre::SetTickSource(TickSource source) {
    sTickSource = source;
    ++sTickSourceCount;
}

uint32_t Spectre::Now() const {
    if (sTickSource)
        return sTickSource();
    return sEnvironment ? sEnvironment->GetTickCount() : platform::GetTickCount();
}

// Another source's ticks have nothing to do with the old ones: the step between them would be
// a leap, or a wrap of the counter. The automatic camera's deadline keeps its time left.
void Spectre::FollowTickSource(uint32_t now) {
    if (mTickSourceCount == sTickSourceCount)
        return;
    mTickSourceCount = sTickSourceCount;
    if (mAutoDeadline != 0)
        mAutoDeadline = std::max(mAutoDeadline + (now - mLastTick), 1u);
    mLastTick = now;
}

float Spectre::GroundAt(float x, float y) const {
    if (!sEnvironment)
        return 0.0f;
    return std::max(sEnvironment->GetTerrainHeight(x, y), sEnvironment->GetWaterLevel());
}

int Spectre::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteState:
        GameThing::HandleMessage(id, arg1, arg2);
        if (arg1)
            WriteState(*reinterpret_cast<Buffer*>(arg1));
        return 0;
    case MsgReadState:
        GameThing::HandleMessage(id, arg1, arg2);
        if (float pitch = kReadPitch; arg1 && ReadState(*reinterpret_cast<Buffer*>(arg1), pitch))
            ResetOrientation(pitch);
        return 0;
    case MsgRead: {
        const bool read = GameThing::HandleMessage(id, arg1, arg2) != 0 && arg1 &&
                          ReadScenario(*reinterpret_cast<std::istream*>(arg1));
        ResetOrientation();
        return read ? 1 : 0;
    }
    case MsgInitVisuals:
        GameThing::HandleMessage(id, arg1, arg2);
        mIsLocal = s.mPlayerId == GetLocalPlayer() ? 1 : 0;
        return 0;
    case MsgInitVisualsOnCreate:
    case MsgInitVisualsAfterLoad: {
        GameThing::HandleMessage(id, arg1, arg2);
        Vector3 position = s.mPosition;
        position.z = GroundAt(position.x, position.y) + mHeightAboveGround;
        SetPosition(position);
        UpdateCollisionCenter();
        return 0;
    }
    case MsgTick:
    case MsgClientTick:
        // The per-frame step only on a tick meant for it, and only for the local player's own
        // view; never the base's motion, which would move it twice and by game time.
        if (arg2 != 0 && s.mPlayerId == GetLocalPlayer())
            Update();
        return 0;
    default:
        return GameThing::HandleMessage(id, arg1, arg2);
    }
}

void Spectre::WriteState(Buffer& buffer) const {
    // What an actor's part of the record would carry for the view: without the heading, the
    // pitch and the height above the ground a loaded game's camera would face east from the
    // ground itself, or look elsewhere than where the player left it.
    const Vector3 f = GetViewDirection();
    const float horizontal = std::sqrt(f.x * f.x + f.y * f.y);
    buffer.WriteF32(f.x != 0.0f || f.y != 0.0f ? std::atan2(f.y, f.x) : mHeading);
    buffer.WriteF32(std::atan2(f.z, horizontal));
    buffer.WriteF32(mHeightAboveGround);
    buffer.WriteF32(mPitchSpeed);
    buffer.WriteF32(mViewDistance);
    buffer.WriteI32(mFollowing);
    buffer.WriteI32(mFollowedId);
    for (const Vector3* v : {&mRecordA, &mRecordB}) {
        buffer.WriteF32(v->x);
        buffer.WriteF32(v->y);
        buffer.WriteF32(v->z);
    }
    buffer.WriteU8(mAutoMode);
    // Saved as the time left, so it means the same after a load at another tick count.
    const uint32_t now = Now();
    const int32_t left =
        mAutoDeadline == 0 ? 0 : std::max<int32_t>(1, int32_t(mAutoDeadline - now));
    buffer.WriteI32(left);
    for (float stored : mStore.mStored)
        buffer.WriteF32(stored);
}

bool Spectre::ReadState(Buffer& buffer, float& pitch) {
    float heading = 0.0f, savedPitch = 0.0f, height = 0.0f;
    if (!buffer.ReadF32(heading) || !buffer.ReadF32(savedPitch) || !buffer.ReadF32(height))
        return false;
    float words[10];
    for (float& word : words)
        if (!buffer.ReadF32(word))
            return false;
    uint8_t autoMode = 0;
    int32_t left = 0;
    float stored[kAnimaKinds];
    if (!buffer.ReadU8(autoMode) || !buffer.ReadI32(left))
        return false;
    for (float& amount : stored)
        if (!buffer.ReadF32(amount))
            return false;
    if (std::isfinite(heading))
        mHeading = heading;
    if (std::isfinite(height))
        mHeightAboveGround = height;
    if (std::isfinite(savedPitch))
        pitch = savedPitch;
    mPitchSpeed = words[0];
    mViewDistance = words[1];
    std::memcpy(&mFollowing, &words[2], 4);
    std::memcpy(&mFollowedId, &words[3], 4);
    mRecordA = Vector3(words[4], words[5], words[6]);
    mRecordB = Vector3(words[7], words[8], words[9]);
    mAutoMode = autoMode;
    mAutoDeadline = left == 0 ? 0 : Now() + uint32_t(std::max(left, 1));
    std::copy(std::begin(stored), std::end(stored), std::begin(mStore.mStored));
    return true;
}

bool Spectre::ReadScenario(std::istream& file) {
    // The record carries the visible-object, mover and actor parts of its bases before the
    // viewpoint's own; the viewpoint keeps none of them yet, but must step over them all or
    // every record after it in the file is read from the wrong place. Only the sight range and
    // night factor, the actor part's last two values, are kept.
    const std::int32_t inherited =
        GetScenarioRecordSize("Actor") - GameThing::kScenarioRecordSize - 8;
    if (!file.ignore(inherited) || file.gcount() != inherited)
        return false;
    float sightRange = 0.0f, nightFactor = 1.0f;
    if (!ReadF32(file, sightRange) || !ReadF32(file, nightFactor))
        return false;
    float pitchDegrees = 0.0f;
    int32_t following = 0;
    int32_t followed = 0;
    Vector3 b, a;
    if (!ReadF32(file, pitchDegrees) || !ReadF32(file, mViewDistance) ||
        !ReadI32(file, following) || !ReadI32(file, followed) || !ReadVector(file, b) ||
        !ReadVector(file, a))
        return false;
    mSightRange = sightRange;
    mNightFactor = nightFactor;
    mPitchSpeed = pitchDegrees * kPi / 180.0f;
    mFollowing = following != 0 ? 1 : 0;
    mFollowedId = followed;
    mRecordB = b;
    mRecordA = a;
    return true;
}

void Spectre::SetStartView(const float bounds[4]) {
    mBounds[0] = bounds[0];
    mBounds[1] = bounds[1];
    mBounds[3] = bounds[2];
    mBounds[4] = bounds[3];
}

bool Spectre::ClampToBounds(Vector3& point) const {
    const Vector3 before = point;
    point.x = std::min(point.x, mBounds[3]);
    point.y = std::min(point.y, mBounds[4]);
    point.x = std::max(point.x, mBounds[0]);
    point.y = std::max(point.y, mBounds[1]);
    return !(point == before);
}

bool Spectre::ClampHeight(Vector3& point) const {
    const float ground = GroundAt(point.x, point.y);
    const float before = point.z;
    point.z = std::max(point.z, ground + mBounds[2]);
    point.z = std::min(point.z, mBounds[5]);
    return point.z != before;
}

bool Spectre::ClampInside(Vector3& point) const {
    const bool outside = ClampToBounds(point);
    return ClampHeight(point) || outside;
}

bool Spectre::LimitPitch(Quat& orientation) const {
    Vector3 f = Rotated(orientation, mForwardAxis);
    const float horizontal = std::sqrt(f.x * f.x + f.y * f.y);
    const float pitch = std::atan2(f.z, horizontal);
    const float lower = kPitchDownLimit;
    const float upper =
        mFollowing ? kPitchUpLimit : (sCameraMode != 0 ? kPitchDownShallow : kPitchUpLimit);
    if (pitch >= lower && pitch <= upper)
        return false;
    // Lands exactly on the limit: the horizontal part keeps its heading and takes cos(limit).
    const float limit = pitch < lower ? lower : upper;
    const float scale = horizontal > 0.0f ? std::cos(limit) / horizontal : 0.0f;
    f = Vector3(f.x * scale, f.y * scale, std::sin(limit));
    if (horizontal <= 0.0f)
        f.x = std::cos(limit); // straight up or down: any heading will do
    orientation = RotationBetween(mForwardAxis, f);
    return true;
}

Vector3 Spectre::GetViewDirection() const {
    return Rotated(mOrientation, mForwardAxis);
}

void Spectre::SetPlacement(const Vector3& position, const Quat& orientation) {
    Vector3 placed = position;
    ClampInside(placed);
    SetPosition(placed);
    mHeightAboveGround = placed.z - GroundAt(placed.x, placed.y);
    Quat limited = orientation;
    LimitPitch(limited);
    mOrientation = limited;
    UpdateCollisionCenter();
}

void Spectre::ResetOrientation(float pitch) {
    const Vector3 direction(std::cos(pitch) * std::cos(mHeading),
                            std::cos(pitch) * std::sin(mHeading), std::sin(pitch));
    Quat orientation = RotationBetween(mForwardAxis, direction);
    LimitPitch(orientation);
    mOrientation = orientation;
    UpdateCollisionCenter();
}
