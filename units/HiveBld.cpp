/*
 * Handles the messages in which a hive differs from a plain building: its rune slots travel in the
 * state records, a hit can play a sound, and a tremor accompanies its construction. Apart from a
 * state record that is too short, messages also reach Building, which does the rest.
 */
#include "units/HiveBld.h"

#include "foundation/Buffer.h"
#include "world/BufferFields.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

namespace {

constexpr const char* kHiveHitSound = "creaturehithive1$50$1000";

} // namespace

HiveBld::HiveBld() {
    ObjectTypeBits |= type_bits::kHiveBld;
}

// The rune slots are not copied, so a clone starts empty and does not claim runes stored in the
// original.
HiveBld::HiveBld(const HiveBld& other) : Building(other) {
    ObjectTypeBits |= type_bits::kHiveBld;
}

int HiveBld::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1) {
            Buffer& buffer = *reinterpret_cast<Buffer*>(arg1);
            // The slot ids go in ahead of the building's own state; the reading case must take
            // them out in the same order.
            for (uint32_t slot : mRuneSlots)
                buffer.WriteU32(slot);
        }
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (arg1) {
            Buffer& buffer = *reinterpret_cast<Buffer*>(arg1);
            if (!buffer.GetCursor())
                break;
            // Needs 4 bytes for each slot, and refuses a short record before any slot is changed.
            if (!CheckRecordRoom(buffer, 4 * kRuneSlots, "Hive rune slots", s.mId))
                return 0;
            for (uint32_t& slot : mRuneSlots)
                buffer.ReadU32(slot);
        }
        break;
    case MsgDamage:
        // Another army's hive knocks when it is hit; the owner hears the hive's own cry.
        if (s.mPlayerId != GetServerFront().GetLocalPlayer())
            if (const uint16_t sound = GetWorldSound().RegisterSound(kHiveHitSound))
                GetWorldSound().PlaySoundAt(sound, s.mPosition);
        break;
    case MsgAnimationFinished:
        if (mAnimation == kAnimConstruction)
            GetWorldGame().RemoveTremor(s.mId);
        break;
    case MsgInitVisualsOnCreate:
        GetWorldGame().AddTremor(s.mId, false);
        mDebrisId = 0;
        break;
    case MsgRemoved: {
        // Building handles the removal first, then the runes are let go. Returning here keeps
        // Building from getting the message twice.
        const int result = Building::HandleMessage(id, arg1, arg2);
        ReleaseRunes();
        return result;
    }
    default:
        break;
    }
    return Building::HandleMessage(id, arg1, arg2);
}
