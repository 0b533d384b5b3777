/*
 * Runs the map's static objects mainly through messages: HandleMessage does the scenery's own
 * share and, unless a case returns early, passes the message on to VObject. A scenario record or a
 * state buffer fills in the sounds, the spray value and the gibs kind; the visual-init messages
 * then load the sounds, start the ambient one and make the spray. The spray is a separate object
 * tied to this one only by mAttachedId, which the removal uses to take it away too.
 */
#include "world/Scenery.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <istream>

namespace {

constexpr int32_t kOwnerSoundMessage = 138;
constexpr int32_t kGibsCount = 5;

} // namespace

Scenery::Scenery() {
    ObjectTypeBits |= type_bits::kScenery;
}

// A copy takes over the record's settings but not mAttachedId, which starts at 0, so it makes a
// spray of its own instead of claiming the original's.
Scenery::Scenery(const Scenery& other)
    : VObject(other), mSprayValue(other.mSprayValue), mGibsKind(other.mGibsKind),
      mAmbientSound(other.mAmbientSound), mOwnerSound(other.mOwnerSound),
      mEventSound(other.mEventSound) {
    ObjectTypeBits |= type_bits::kScenery;
}

Scenery::~Scenery() {
    WorldSound& sound = GetWorldSound();
    // The ambient sound plays under this object's id, so it is stopped before the loop below
    // unloads it.
    if (mAmbientSound)
        sound.StopObjectSound(mAmbientSound, s.mId);
    for (uint16_t id : {mAmbientSound, mOwnerSound, mEventSound})
        if (id)
            sound.UnloadSound(id);
}

int Scenery::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id < 1 || id > kOwnerSoundMessage)
        return 0;
    WorldSound& sound = GetWorldSound();
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            WriteSceneryRecord(*reinterpret_cast<Buffer*>(arg1), id == MsgWriteState);
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1)
            ReadSceneryRecord(*reinterpret_cast<Buffer*>(arg1), id == MsgReadState);
        break;
    case MsgInitVisuals:
    case MsgInitVisualsOnCreate:
    case MsgInitVisualsAfterLoad:
        for (uint16_t sound_id : {mAmbientSound, mOwnerSound, mEventSound})
            if (sound_id)
                sound.LoadSound(sound_id);
        if (mAmbientSound)
            sound.PlayObjectSound(mAmbientSound, s.mId);
        SpawnSpray();
        break;
    case MsgSpawnRemains:
        if (mEventSound)
            sound.PlaySoundAt(mEventSound, s.mPosition);
        break;
    case MsgRead: {
        if (!arg1)
            return 0;
        // The base's part lies first in the record, so ReadSceneryPart starts at the right byte
        // only after VObject has read its own.
        const int read = VObject::HandleMessage(id, arg1, arg2) &&
                         ReadSceneryPart(*reinterpret_cast<std::istream*>(arg1));
        // Whatever the read gave, the object faces its heading.
        vs.mOrientation = Quat(Vector3(0.0f, 0.0f, 1.0f), vs.mHeading);
        UpdateCollisionCenter();
        return read;
    }
    case MsgRemoved: {
        SpawnGibs();
        ObjectDatabase* objects = GetWorldGame().GetObjects();
        // Only a spray that still exists is removed.
        if (mAttachedId != 0 && objects && objects->Find(int32_t(mAttachedId))) {
            WorldServerFront& server = GetServerFront();
            server.RemoveObject(server.GetLocalPlayer(), int32_t(mAttachedId));
        }
        break;
    }
    case kOwnerSoundMessage:
        // Only the owning player hears this sound; once it is played, the message ends here and
        // does not reach VObject.
        if (s.mPlayerId == GetServerFront().GetLocalPlayer() && mOwnerSound) {
            sound.PlaySoundAt(mOwnerSound, s.mPosition);
            return 0;
        }
        break;
    default:
        break;
    }
    return VObject::HandleMessage(id, arg1, arg2);
}

int Scenery::ReadSceneryPart(std::istream& file) {
    if (!ReadU32(file, mSprayValue) || !ReadU32(file, mGibsKind))
        return 0;
    for (uint16_t* sound : {&mAmbientSound, &mOwnerSound, &mEventSound})
        if (!ReadSoundSpec(file, *sound))
            return 0;
    return 1;
}

// Sounds travel as names, which the reader registers again to get ids. mAttachedId goes into saved
// states only, so ReadSceneryRecord must get the same saved flag, or each later field is read four
// bytes off.
void Scenery::WriteSceneryRecord(Buffer& buffer, bool saved) const {
    if (saved)
        buffer.WriteU32(mAttachedId);
    WorldSound& sound = GetWorldSound();
    for (uint16_t id : {mAmbientSound, mOwnerSound, mEventSound})
        buffer.WriteText(sound.GetSoundName(id));
    buffer.WriteU32(mStateValue);
    buffer.WriteU32(mSprayValue);
    buffer.WriteU32(mGibsKind);
}

void Scenery::ReadSceneryRecord(Buffer& buffer, bool saved) {
    if (saved)
        buffer.ReadU32(mAttachedId);
    for (uint16_t* id : {&mAmbientSound, &mOwnerSound, &mEventSound})
        ReadSoundName(buffer, *id);
    buffer.ReadU32(mStateValue);
    buffer.ReadU32(mSprayValue);
    buffer.ReadU32(mGibsKind);
}

void Scenery::SetHeading(float radians) {
    VObject::SetHeading(radians);
    OrientToUp(Vector3(0.0f, 0.0f, 1.0f));
}

void Scenery::Render() {
    VObject::Render();
    WorldGame& game = GetWorldGame();
    if (game.ShowMarkers())
        game.DrawSelectionRing(s.mPosition + Vector3(0.0f, 0.0f, 3.0f), GetSecondRadius());
}

void Scenery::SpawnGibs() {
    if (mGibsKind == 0)
        return;
    WorldGame& game = GetWorldGame();
    // The stored kind is one higher than the kind passed on, because 0 means none: a stored 3 asks
    // for kind 2.
    if (GameThing* gibs = SpawnEffect("Gibs", s.mPosition))
        game.SetUpGibs(*gibs, int32_t(mGibsKind) - 1, kGibsCount, GetCollisionRadius());
}

void Scenery::SpawnSpray() {
    if (mSprayValue == 0)
        return;
    // Several messages lead here and a saved state brings mAttachedId back, so the id is checked
    // against the live objects: a living spray is kept, a stale id is replaced below.
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (mAttachedId != 0 && objects && objects->Find(int32_t(mAttachedId)))
        return; // it wears one already
    GameThing* spray = SpawnEffect("FountainSpray", s.mPosition);
    if (!spray)
        return;
    // The static_cast is valid only because the type bit has been tested first.
    if (spray->ObjectTypeBits & type_bits::kVObject) {
        auto* visible = static_cast<VObject*>(spray);
        visible->SetHeading(vs.mHeading);
        visible->vs.mOrientation = vs.mOrientation;
    }
    spray->UpdateCollisionCenter();
    GetWorldGame().SetUpSpray(*spray, mSprayValue);
    mAttachedId = uint32_t(spray->s.mId);
}
