// A creature carrying a rune to its hive.

#include "foundation/Buffer.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"
#include "world/WorldLinks.h"

namespace {

constexpr uint8_t kCarriedRuneMessage = 0x60;
constexpr uint16_t kCarriedRuneMessageSize = 1 + 4 + 4;

Rune* AsRune(GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kRune) ? static_cast<Rune*>(object)
                                                                 : nullptr;
}

} // namespace

bool Creature::SetCarriedRune(GameThing* object) {
    Rune* rune = AsRune(object);
    if (object && !rune)
        return false;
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
    return true;
}
