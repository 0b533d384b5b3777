/*
 * Holds what the objects of the world have in common: identity, owner, collision data, lifetime,
 * trigger ids, and the reading and writing of their records. HandleMessage takes a message id with
 * untyped arguments and passes them to the matching method. Network and saved records share one
 * state block, and scenario files have a reader of their own. An object may be filed with an owner
 * and a tracker through mFiling; code that changes its position, id or collision data must tell
 * them through RefileMoved or NoteCollidabilityChanged, or they go on working with old values.
 */
#include "world/GameThing.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/CollisionDetector.h"
#include "world/GameThingArena.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldLinks.h"

#include <algorithm>
#include <bit>
#include <istream>

namespace {

const Vector3 kNoVelocity = Vector3::Zero();

// These three bits lie directly above the 13 bits of the collision type in the flags word.
constexpr uint32_t kActiveBit = 1u << 13;
constexpr uint32_t kTargetableBit = 1u << 14;
constexpr uint32_t kAvailableBit = 1u << 15;
constexpr int32_t kMaxRsrcType = 4;

void WriteVector(Buffer& buffer, const Vector3& value) {
    buffer.WriteF32(value.x);
    buffer.WriteF32(value.y);
    buffer.WriteF32(value.z);
}

void ReadVector(Buffer& buffer, Vector3& value) {
    buffer.ReadF32(value.x);
    buffer.ReadF32(value.y);
    buffer.ReadF32(value.z);
}

} // namespace

GameThing::GameThing() {
    ObjectTypeBits |= type_bits::kGameThing;
    // The collision pass walks the colliders' list and reads where each collider's collisions go:
    // one line for both (objects start on a line).
    static_assert(ObjectListKind::Colliders == ObjectListKind{0});
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Compares the 64-byte line of mCollisionShortcut with that of the last byte of the first list
    // link. Only the first link is measured, which is why the colliders must be list kind 0.
    static_assert(offsetof(GameThing, mCollisionShortcut) / 64 ==
                  (offsetof(GameThing, mListLinks) + sizeof(ObjectListLink) - 1) / 64);
#pragma GCC diagnostic pop
}

// mFiling is not carried over, so the copy starts unfiled and its destructor does not take the
// original out of its lists. The trigger ids get an array of their own. The id in s is copied too
// and stays the same until MsgSetId changes it.
GameThing::GameThing(const GameThing& other)
    : s(other.s), mWorldCollisionCenter(other.mWorldCollisionCenter), mName(other.mName),
      mParentName(other.mParentName), mRsrcName(other.mRsrcName), mScriptIndex(other.mScriptIndex) {
    ObjectTypeBits |= type_bits::kGameThing;
    if (other.mTriggerIds) {
        mTriggerIds = std::make_unique<int32_t[]>(kTriggerSlots);
        std::copy_n(other.mTriggerIds.get(), kTriggerSlots, mTriggerIds.get());
    }
}

// Both must let go of the object before its memory is released. The derived parts are already
// destroyed here, so virtual calls made from Forget or Unfile reach GameThing's own versions.
GameThing::~GameThing() {
    if (mFiling.tracker)
        mFiling.tracker->Forget(*this);
    if (mFiling.owner)
        mFiling.owner->Unfile(*this);
}

void GameThing::RefileMoved() {
    if (mFiling.owner)
        mFiling.owner->Refile(*this);
    if (mFiling.tracker)
        mFiling.tracker->Recheck(*this);
}

void GameThing::NoteCollidabilityChanged() {
    // The filer's copy of what it weighs is brought up to date as for a move.
    if (mFiling.owner)
        mFiling.owner->Reweigh(*this);
    if (mFiling.tracker)
        mFiling.tracker->Recheck(*this);
}

void* GameThing::operator new(std::size_t size) {
    return GameThingArena::AllocateObject(size);
}

// An exception leaving a noexcept function would end the program, so a failed allocation is turned
// into the null that nothrow new promises.
void* GameThing::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return GameThingArena::AllocateObject(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The arena needs the size the block was allocated with. Deleting through a base pointer still
// passes the size of the real class, because the destructor is virtual.
void GameThing::operator delete(void* block, std::size_t size) noexcept {
    GameThingArena::ReleaseObject(block, size);
}

GameThing* GameThing::Clone() const {
    return new GameThing(*this);
}

// The pointer leads to one constant shared by all objects without a velocity of their own, so it
// must only be read.
const Vector3* GameThing::GetVelocity() const {
    return &kNoVelocity;
}

bool GameThing::IsCollidable() const {
    return (s.mCollisionType & collision_bits::kCollidable) != 0;
}

// The shell is told while s.mPlayerId still holds the old player.
void GameThing::SetPlayerId(int32_t player) {
    GetWorldShell().OnTaskChanged(s.mId);
    s.mPlayerId = player;
}

// The array is made on first use, so objects without triggers do not pay for it. A slot holding -1
// has no handler.
void GameThing::ResetTriggerIds() {
    if (!mTriggerIds)
        mTriggerIds = std::make_unique<int32_t[]>(kTriggerSlots);
    std::fill_n(mTriggerIds.get(), kTriggerSlots, -1);
}

// Before the first ResetTriggerIds there is no array, and the id is dropped without a word, as it
// is for a slot out of range.
void GameThing::SetTriggerId(int slot, int32_t handler) {
    if (mTriggerIds && slot >= 0 && slot < kTriggerSlots)
        mTriggerIds[slot] = handler;
}

int32_t GameThing::GetTriggerId(int slot) const {
    if (!mTriggerIds || slot < 0 || slot >= kTriggerSlots)
        return -1;
    return mTriggerIds[slot];
}

uint32_t GameThing::GetFlagsWord() const {
    uint32_t flags = uint32_t(s.mCollisionType) & kCollisionTypeMask;
    if (s.mbActive)
        flags |= kActiveBit;
    if (s.mbTargetable)
        flags |= kTargetableBit;
    if (s.mbAvailable)
        flags |= kAvailableBit;
    return flags;
}

// The left shift drops the upper 19 bits and the signed right shift copies bit 12 into them:
// 0x0FFF gives 4095, 0x1000 gives -4096 and 0x1FFF gives -1.
void GameThing::SetFlagsWord(uint32_t flags) {
    // The low 13 bits are a signed field: bit 12 is the sign.
    s.mCollisionType = int32_t(flags << 19) >> 19;
    NoteCollidabilityChanged();
    // An active object gets -1 here, not 1, so mbActive should be tested for being non-zero.
    s.mbActive = (flags & kActiveBit) ? -1 : 0;
    s.mbTargetable = (flags & kTargetableBit) ? 1 : 0;
    s.mbAvailable = (flags & kAvailableBit) ? 1 : 0;
}

// Ids outside 1 to 135 are turned away with 0. The state messages return 0 whether or not they did
// anything; only MsgRead reports success, with 1.
int GameThing::HandleMessage(int id, intptr_t arg1, intptr_t) {
    if (id < 1 || id > 135)
        return 0;
    switch (id) {
    case MsgWriteNetworkState:
        if (arg1)
            WriteNetworkRecord(*reinterpret_cast<Buffer*>(arg1));
        return 0;
    case MsgReadNetworkState:
        if (arg1)
            ReadNetworkRecord(*reinterpret_cast<Buffer*>(arg1));
        return 0;
    case MsgWriteState:
        if (arg1)
            WriteSavedRecord(*reinterpret_cast<Buffer*>(arg1));
        return 0;
    case MsgReadState:
        if (arg1)
            ReadSavedRecord(*reinterpret_cast<Buffer*>(arg1));
        return 0;
    case MsgTick:
    case MsgClientTick:
        return arg1 ? Tick(*reinterpret_cast<const float*>(arg1)) : 0;
    case MsgSetId:
        if (arg1) {
            s.mId = *reinterpret_cast<const int32_t*>(arg1);
            NoteCollidabilityChanged(); // the collision pass sorts pairs out by id
        }
        return 0;
    case MsgRead:
        return arg1 ? ReadScenarioRecord(*reinterpret_cast<std::istream*>(arg1)) : 0;
    case MsgRemoveSelf:
        GetServerFront().RemoveObject(s.mPlayerId, s.mId);
        return 0;
    case MsgDump:
        if (arg1)
            Dump(*reinterpret_cast<Debugger*>(arg1));
        return 0;
    default:
        return 0;
    }
}

int GameThing::Tick(float elapsedSeconds) {
    // A duration of zero or less means no limited lifetime, so such an object is not removed here.
    if (s.mDuration <= 0.0f)
        return 0;
    s.mDuration -= elapsedSeconds;
    // The duration has been counted down on clients as well. An object with a negative id passes
    // the next test even on a client and is removed there by its own lifetime.
    WorldServerFront& server = GetServerFront();
    // Clients never remove objects by lifetime; the host's removal reaches them.
    if (s.mId >= 0 && !server.IsServer())
        return 0;
    // The small margin matters: a remainder of exactly 0 left in place would count as no lifetime
    // on the next tick, and the object would stay for good.
    if (s.mDuration < 0.0001f)
        server.RemoveObject(server.GetLocalPlayer(), s.mId);
    return 0;
}

// The fields are read in file order straight into the object, so a failure halfway returns 0 but
// leaves the earlier ones changed.
int GameThing::ReadScenarioRecord(std::istream& file) {
    int32_t collisionType = 0, rsrcType = 0, targetable = 0, available = 0;
    if (!ReadI32(file, s.mId) || !ReadI32(file, s.mPlayerId) || !ReadI32(file, mScriptIndex) ||
        !ReadRecordVector(file, s.mPosition) || !ReadI32(file, collisionType))
        return 0;
    s.mCollisionType = int32_t(uint32_t(collisionType) << 19) >> 19;
    NoteCollidabilityChanged();
    if (!ReadRecordF32(file, s.mCollisionRadius) || !ReadRecordVector(file, s.mCollisionCenter) ||
        !ReadI32(file, rsrcType))
        return 0;
    // Checked before it is stored, so the object does not take a resource type outside 0 to 4 from
    // a file.
    if (rsrcType < 0 || rsrcType > kMaxRsrcType)
        return 0;
    s.mRsrcType = rsrcType;
    if (!ReadNameField(file, kNameFieldSize, mRsrcName) || !ReadRecordF32(file, s.mDuration) ||
        !ReadI32(file, targetable))
        return 0;
    s.mbTargetable = targetable != 0;
    if (!ReadI32(file, available))
        return 0;
    s.mbAvailable = available != 0;
    return 1;
}

// Fifteen values of 4 bytes, 60 in all, opening both the network and the saved record.
// ReadStateBlock must keep the same order.
void GameThing::WriteStateBlock(Buffer& buffer) const {
    WriteVector(buffer, s.mPosition);
    WriteVector(buffer, mWorldCollisionCenter);
    buffer.WriteI32(s.mRsrcType);
    buffer.WriteF32(s.mCollisionRadius);
    WriteVector(buffer, s.mCollisionCenter);
    buffer.WriteI32(s.mId);
    buffer.WriteF32(s.mDuration);
    buffer.WriteI32(s.mPlayerId);
    buffer.WriteU32(GetFlagsWord());
}

void GameThing::ReadStateBlock(Buffer& buffer) {
    ReadVector(buffer, s.mPosition);
    ReadVector(buffer, mWorldCollisionCenter);
    buffer.ReadI32(s.mRsrcType);
    buffer.ReadF32(s.mCollisionRadius);
    ReadVector(buffer, s.mCollisionCenter);
    buffer.ReadI32(s.mId);
    buffer.ReadF32(s.mDuration);
    buffer.ReadI32(s.mPlayerId);
    uint32_t flags = 0;
    // The flags are applied only if they were really read; the initial 0 would otherwise clear the
    // collision type and all three states.
    if (buffer.ReadU32(flags))
        SetFlagsWord(flags);
    // The id and the radius may be new as well, even where the flags did not come.
    NoteCollidabilityChanged();
}

// The receiver gets only the resource name after the block. mName, mParentName and mScriptIndex go
// into saved records alone.
void GameThing::WriteNetworkRecord(Buffer& buffer) const {
    WriteStateBlock(buffer);
    buffer.WriteText(mRsrcName);
}

void GameThing::ReadNetworkRecord(Buffer& buffer) {
    ReadStateBlock(buffer);
    buffer.ReadText(mRsrcName);
}

void GameThing::WriteSavedRecord(Buffer& buffer) const {
    WriteStateBlock(buffer);
    buffer.WriteText(mParentName);
    buffer.WriteText(mName);
    buffer.WriteText(mRsrcName);
    buffer.WriteI32(mScriptIndex);
}

// The three names must be read in the order they were written: nothing in the record tells them
// apart, so a swap would go unnoticed.
void GameThing::ReadSavedRecord(Buffer& buffer) {
    ReadStateBlock(buffer);
    buffer.ReadText(mParentName);
    buffer.ReadText(mName);
    buffer.ReadText(mRsrcName);
    buffer.ReadI32(mScriptIndex);
}

// Not a full picture: the targetable and available states, the world collision centre and the
// script index are left out.
void GameThing::Dump(Debugger& log) const {
    log << "s.mPosition : " << s.mPosition << '\n';
    log << "(int)s.mRsrcType : " << s.mRsrcType << '\n';
    log << "s.mCollisionRadius : " << s.mCollisionRadius << '\n';
    log << "s.mCollisionCenter : " << s.mCollisionCenter << '\n';
    log << "s.mCollisionType : " << int(s.mCollisionType) << '\n';
    log << "s.mId : " << long(s.mId) << '\n';
    log << "s.mbActive : " << int(s.mbActive) << '\n';
    log << "s.mPlayerId : " << long(s.mPlayerId) << '\n';
    log << "mName : " << mName.GetText() << '\n';
    log << "mParentName : " << mParentName.GetText() << '\n';
    log << "mRsrcName : " << mRsrcName.GetText() << '\n';
    log << "s.mDuration : " << s.mDuration << '\n' << std::flush;
    log.Flush();
}

// The float is stored as its 32 bits. On failure the value is left as it was.
bool ReadRecordF32(std::istream& file, float& value) {
    uint32_t bits;
    if (!ReadU32(file, bits))
        return false;
    value = std::bit_cast<float>(bits);
    return true;
}

// Stops at the first component that fails, so x may be new while y and z are still old.
bool ReadRecordVector(std::istream& file, Vector3& value) {
    return ReadRecordF32(file, value.x) && ReadRecordF32(file, value.y) &&
           ReadRecordF32(file, value.z);
}

bool ReadNameField(std::istream& file, int size, String& out) {
    char field[256] = {};
    // Leaves at least one byte of the zeroed array unread, so the text is terminated even when all
    // bytes read are non-zero. A size of 300 becomes 255.
    size = std::clamp(size, 0, int(sizeof field) - 1);
    file.read(field, size);
    // A field cut short by the end of the file is still accepted with what came. The stream is
    // then in a failed state, so the next read reports the error.
    if (file.gcount() <= 0)
        return false;
    out = field; // the field is terminated at its end whatever it holds
    return true;
}

// Unlike ReadNameField this wants the whole field. "splash" becomes "splash.wav"; an empty field
// succeeds too but leaves out as it was, so the caller should pass an empty string.
bool ReadSoundFileName(std::istream& file, String& out) {
    char field[GameThing::kNameFieldSize + 1] = {};
    if (!file.read(field, GameThing::kNameFieldSize))
        return false;
    if (field[0] != '\0')
        out = String(field) + ".wav";
    return true;
}

// The old block is released first, so out is null after a failure. The new one is zeroed and one
// byte longer than the field, which keeps the name terminated.
bool ReadFixedName(std::istream& file, std::unique_ptr<char[]>& out) {
    out.reset();
    auto block = std::make_unique<char[]>(GameThing::kNameFieldSize + 1);
    file.read(block.get(), GameThing::kNameFieldSize);
    if (file.gcount() <= 0)
        return false;
    out = std::move(block);
    return true;
}
