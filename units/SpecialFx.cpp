/*
 * Carries an effect's name and attached object through network, save and template data, and drives
 * the effects that build their own look. SpecialFx puts its record before VObject's part when
 * writing and takes it in the same order when reading. EffectKind adds the life on top: Build
 * after the base's visual set-up, then sprites, fountains and Step on each tick that brings a
 * time, and Draw when rendered.
 */
#include "units/SpecialFx.h"

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/ParticleFountain.h"
#include "foundation/Buffer.h"
#include "units/EffectRecipes.h"
#include "world/BufferFields.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <istream>

SpecialFx::SpecialFx() {
    mTypeBits2 |= type_bits::kSpecialFx;
}

SpecialFx::SpecialFx(const SpecialFx& other)
    : VObject(other), mEffectName(other.mEffectName), mAttachedId(other.mAttachedId) {
    mTypeBits2 |= type_bits::kSpecialFx;
}

// Layout: four bytes of attached id, one flag byte, then the text only if the flag is 1.
// ReadEffectRecord must change together with this.
void SpecialFx::WriteEffectRecord(Buffer& buffer) const {
    buffer.WriteU32(uint32_t(mAttachedId));
    const bool named = !IsEmptyName(mEffectName);
    buffer.WriteU8(named ? 1 : 0);
    if (named)
        buffer.WriteText(mEffectName);
}

bool SpecialFx::ReadEffectRecord(Buffer& buffer) {
    // Five bytes are the fixed part, 4 for the id and 1 for the flag.
    if (!CheckRecordRoom(buffer, 5, "SpecialFx", s.mId))
        return false;
    uint32_t attached = 0;
    uint8_t named = 0;
    buffer.ReadU32(attached);
    buffer.ReadU8(named);
    // Everything is read into locals first, so a record that breaks off leaves the effect's fields
    // as they were.
    String name;
    if (named && !buffer.ReadText(name)) {
        // Asks for one byte more than is left, for example 4 with 3 remaining, so that the check
        // must fail and a broken name goes through the same path as a short record.
        CheckRecordRoom(buffer, buffer.GetRemaining() + 1, "SpecialFx name", s.mId);
        return false;
    }
    mAttachedId = int32_t(attached);
    mEffectName = name;
    return true;
}

int SpecialFx::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1)
            WriteEffectRecord(*reinterpret_cast<Buffer*>(arg1));
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        // A buffer without a cursor skips this record but still goes on to VObject; a failed read
        // stops here, since VObject would start at the wrong place.
        if (arg1 && reinterpret_cast<Buffer*>(arg1)->GetCursor() &&
            !ReadEffectRecord(*reinterpret_cast<Buffer*>(arg1)))
            return 0;
        break;
    case MsgDamage:
        return 0; // effects are never hurt
    case MsgRead: {
        // Template data runs the other way round: VObject's values come first in the stream, then
        // the name, then the kind's extras. The first failure ends the read with 0.
        if (!arg1 || !VObject::HandleMessage(id, arg1, arg2))
            return 0;
        auto& file = *reinterpret_cast<std::istream*>(arg1);
        return String::ReadBinary(file, mEffectName) && ReadExtra(file) ? 1 : 0;
    }
    default:
        break;
    }
    return VObject::HandleMessage(id, arg1, arg2);
}

int EffectKind::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgInitVisuals:
    case MsgInitVisualsOnCreate: {
        // The base goes first, so Build finds its set-up done, and its result is what the sender
        // gets.
        const int result = SpecialFx::HandleMessage(id, arg1, arg2);
        Build();
        return result;
    }
    case MsgTick:
    case MsgClientTick:
        SpecialFx::HandleMessage(id, arg1, arg2);
        if (arg1)
            Tick(*reinterpret_cast<const float*>(arg1));
        return 0;
    default:
        break;
    }
    return SpecialFx::HandleMessage(id, arg1, arg2);
}

void EffectKind::Tick(float seconds) {
    mAge += seconds;
    for (AnimatedSprite* sprite : mSteppedSprites)
        sprite->Update(seconds);
    const Vector3 viewer = GetEffectViewerPosition();
    // Only the viewer is renewed here; unlike a shot's fountains, these are not moved along, so a
    // kind that travels must move its emitters itself.
    for (TrackedFountain& tracked : mFountains) {
        *tracked.eye = viewer;
        tracked.fountain->Update(seconds);
    }
    // Runs last and so sees the raised age and the parts already advanced for this tick.
    Step(seconds);
}

void EffectKind::Render() {
    if (const GameThing* viewer = GetEffectViewer())
        Draw(viewer->s.mPosition);
}
