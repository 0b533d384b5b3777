#include "units/HiveBld.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>

namespace {

constexpr const char* kHiveHitSound = "creaturehithive1$50$1000";

GameThing* FindObject(uint32_t id) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    return id && objects ? objects->Find(int32_t(id)) : nullptr;
}

} // namespace

HiveBld::HiveBld() {
    ObjectTypeBits |= type_bits::kHiveBld;
}

HiveBld::HiveBld(const HiveBld& other) : Building(other) {
    ObjectTypeBits |= type_bits::kHiveBld;
}

int HiveBld::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (arg1) {
            Buffer& buffer = *reinterpret_cast<Buffer*>(arg1);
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
        const int result = Building::HandleMessage(id, arg1, arg2);
        ReleaseRunes();
        return result;
    }
    default:
        break;
    }
    return Building::HandleMessage(id, arg1, arg2);
}

bool HiveBld::AddRune(GameThing* rune) {
    if (!rune)
        return false;
    const uint32_t id = uint32_t(rune->s.mId);
    if (std::find(std::begin(mRuneSlots), std::end(mRuneSlots), id) != std::end(mRuneSlots))
        return true;
    uint32_t* empty = std::find(std::begin(mRuneSlots), std::end(mRuneSlots), 0u);
    if (empty == std::end(mRuneSlots))
        return false;
    *empty = id;
    rune->SetPlayerId(s.mPlayerId);
    return true;
}

void HiveBld::RemoveRune(int32_t runeId) {
    for (uint32_t& slot : mRuneSlots)
        if (runeId != 0 && slot == uint32_t(runeId))
            slot = 0;
}

void HiveBld::SetRuneSlots(const uint32_t (&ids)[kRuneSlots]) {
    std::copy(std::begin(ids), std::end(ids), std::begin(mRuneSlots));
    for (uint32_t slot : mRuneSlots)
        if (GameThing* rune = FindObject(slot))
            rune->SetPlayerId(s.mPlayerId);
}

std::unique_ptr<Buffer> HiveBld::MakeRuneSlotsMessage() const {
    auto message = std::make_unique<Buffer>(uint16_t(kRuneSlotsMessageSize));
    message->WriteU8(kRuneSlotsMessage);
    message->WriteU32(uint32_t(s.mId));
    for (uint32_t slot : mRuneSlots)
        message->WriteU32(slot);
    return message;
}

void HiveBld::SendRuneSlots() const {
    WorldServerFront& server = GetServerFront();
    if (server.IsNetworked())
        server.Broadcast(MakeRuneSlotsMessage());
}

uint32_t HiveBld::GetRuneSlot(int slot) const {
    return slot >= 0 && slot < kRuneSlots ? mRuneSlots[slot] : 0;
}

int HiveBld::CountStoredRunes() const {
    return int(std::count_if(std::begin(mRuneSlots), std::end(mRuneSlots),
                             [](uint32_t slot) { return slot != 0; }));
}

// The runes stay in the world, owned by nobody.
void HiveBld::ReleaseRunes() {
    for (uint32_t& slot : mRuneSlots) {
        if (GameThing* rune = FindObject(slot))
            rune->SetPlayerId(0);
        slot = 0;
    }
}
