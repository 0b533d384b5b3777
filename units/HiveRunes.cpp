// The hive's rune slots: storing, releasing and spending runes, and the slot message that keeps
// the other machines' hives in step.

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "units/HiveBld.h"
#include "world/Rune.h"
#include "world/SceneryParts.h"
#include "world/WorldLinks.h"

#include <algorithm>

namespace {

Rune* AsRune(GameThing* object) {
    return dynamic_cast<Rune*>(object);
}

// Stores the object in the hive: a rune follows its store, anything else only changes owner.
void Attach(GameThing& object, HiveBld& hive) {
    if (Rune* rune = AsRune(&object))
        rune->SetStore(&hive);
    else
        object.SetPlayerId(hive.s.mPlayerId);
}

void LogRuneSlots(const char* what, uint32_t id) {
    gDebugger << "Hive rune slots: " << what << ' ' << id << '\n' << std::flush;
    gDebugger.Flush();
}

} // namespace

// A rune that has since gone to another store is not this hive's to spend.
Rune* HiveBld::StoredRune(int slot) const {
    Rune* rune = AsRune(FindWorldObject(GetRuneSlot(slot)));
    return rune && rune->mStoreId == uint32_t(s.mId) ? rune : nullptr;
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
    Attach(*rune, *this);
    *empty = id;
    return true;
}

void HiveBld::RemoveRune(int32_t runeId) {
    for (uint32_t& slot : mRuneSlots)
        if (runeId != 0 && slot == uint32_t(runeId))
            slot = 0;
}

void HiveBld::SetRuneSlots(const uint32_t (&ids)[kRuneSlots]) {
    for (int slot = 0; slot < kRuneSlots; ++slot) {
        Rune* old = StoredRune(slot);
        if (old && std::find(std::begin(ids), std::end(ids), mRuneSlots[slot]) == std::end(ids))
            old->SetStore(nullptr);
    }
    for (int slot = 0; slot < kRuneSlots; ++slot) {
        const bool repeated = std::find(ids, ids + slot, ids[slot]) != ids + slot;
        mRuneSlots[slot] = repeated ? 0 : ids[slot];
        GameThing* object = FindWorldObject(mRuneSlots[slot]);
        if (!object)
            continue; // not known here yet; the rune finds its slot when it arrives
        if (!AsRune(object)) {
            // Storing anything else would hand the object to the hive's player.
            LogRuneSlots("refused an object that is not a rune:", ids[slot]);
            mRuneSlots[slot] = 0;
            continue;
        }
        Attach(*object, *this);
    }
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

bool HiveBld::UseRuneCharges(uint32_t runeType, int32_t charges) {
    // Asking for nothing (or less) spends nothing and never empties a rune.
    uint64_t due = uint64_t(std::max(charges, 0));
    uint64_t held = 0;
    for (int slot = 0; slot < kRuneSlots; ++slot)
        if (const Rune* rune = StoredRune(slot); rune && rune->mType == runeType)
            held += rune->mCharges;
    if (held < due)
        return false;
    WorldServerFront& server = GetServerFront();
    bool emptied = false;
    for (int slot = 0; slot < kRuneSlots && due > 0; ++slot) {
        Rune* rune = StoredRune(slot);
        if (!rune || rune->mType != runeType)
            continue;
        if (rune->mCharges > due) {
            rune->mCharges -= uint32_t(due);
            break;
        }
        due -= rune->mCharges;
        rune->mCharges = 0;
        mRuneSlots[slot] = 0;
        rune->SetStore(nullptr);
        // Every machine spends the same charges and removes its own copy of the rune.
        server.RemoveObject(server.GetLocalPlayer(), rune->s.mId);
        emptied = true;
    }
    if (emptied && server.IsServer())
        SendRuneSlots();
    if (s.mPlayerId == server.GetLocalPlayer())
        GetWorldShell().OnRunesChanged();
    return true;
}

// The runes stay in the world, owned by nobody.
void HiveBld::ReleaseRunes() {
    for (int slot = 0; slot < kRuneSlots; ++slot) {
        if (Rune* rune = StoredRune(slot))
            rune->SetStore(nullptr);
        else if (GameThing* object = FindWorldObject(mRuneSlots[slot]))
            object->SetPlayerId(0);
        mRuneSlots[slot] = 0;
    }
}

bool ApplyRuneSlotsMessage(Buffer& message) {
    uint8_t type = 0;
    uint32_t id = 0;
    const size_t size = message.GetRemaining();
    if (!message.GetCursor() || size < size_t(HiveBld::kRuneSlotsMessageSize) ||
        !message.ReadU8(type) || type != HiveBld::kRuneSlotsMessage || !message.ReadU32(id)) {
        LogRuneSlots("bad message, bytes", uint32_t(size));
        return false;
    }
    auto* hive = dynamic_cast<HiveBld*>(FindWorldObject(id));
    if (!hive) {
        LogRuneSlots("no hive", id);
        return false;
    }
    uint32_t ids[HiveBld::kRuneSlots] = {};
    for (uint32_t& slot : ids)
        message.ReadU32(slot);
    hive->SetRuneSlots(ids);
    return true;
}
