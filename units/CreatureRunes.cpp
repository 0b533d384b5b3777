// A creature carrying a rune to its hive.

#include "foundation/Buffer.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

namespace {

constexpr uint8_t kCarriedRuneMessage = 0x60;
constexpr uint16_t kCarriedRuneMessageSize = 1 + 4 + 4;
constexpr const char* kRuneSound = "runeacquire$50$1000";

Rune* AsRune(GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kRune) ? static_cast<Rune*>(object)
                                                                 : nullptr;
}

} // namespace

bool Creature::SetCarriedRune(GameThing* object) {
    Rune* rune = AsRune(object);
    if (object && !rune)
        return false;
    const uint32_t before = sv.mCarriedRune;
    if (rune) {
        const bool heldElsewhere =
            rune->mStoreId != 0 || (rune->mCarrierId != 0 && rune->mCarrierId != uint32_t(s.mId));
        if (heldElsewhere)
            return false;
        rune->SetCarrier(this);
        sv.mCarriedRune = uint32_t(rune->s.mId);
    } else {
        Rune* carried = AsRune(FindUnitObject(int32_t(sv.mCarriedRune)));
        if (carried && carried->mCarrierId == uint32_t(s.mId))
            carried->SetCarrier(nullptr);
        sv.mCarriedRune = 0;
    }
    WorldServerFront& server = GetServerFront();
    if (server.IsNetworked() && server.IsServer()) {
        auto message = std::make_unique<Buffer>(kCarriedRuneMessageSize);
        message->WriteU8(kCarriedRuneMessage);
        message->WriteU32(uint32_t(s.mId));
        message->WriteU32(sv.mCarriedRune);
        server.Broadcast(std::move(message));
    }
    // The rune chimes as it is taken up or let go; a hand that stays empty makes no sound.
    if (sv.mCarriedRune != before)
        if (const uint16_t sound = GetWorldSound().RegisterSound(kRuneSound))
            GetWorldSound().PlaySoundAt(sound, s.mPosition);
    return true;
}
