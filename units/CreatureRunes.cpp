// A creature carrying a rune to its hive.

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"
#include "world/WorldLinks.h"

namespace {

// Checks the type bit before casting; null and objects of other types both come back as null.
Rune* AsRune(GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kRune) ? static_cast<Rune*>(object)
                                                                 : nullptr;
}

void LogCarriedRune(const char* what, uint32_t id) {
    gDebugger << "Carried rune: " << what << ' ' << id << "; dropped\n" << std::flush;
    gDebugger.Flush();
}

} // namespace

// Null means drop the carried rune; an object that is not a rune is refused. The link has two
// ends, the rune's carrier and this creature's mCarriedRune, and both are changed here together.
bool Creature::SetCarriedRune(GameThing* object) {
    Rune* rune = AsRune(object);
    if (object && !rune)
        return false;
    if (rune) {
        // A rune in a store or with another creature is refused. One that already names this
        // creature is accepted, so repeating the call does no harm.
        const bool heldElsewhere =
            rune->mStoreId != 0 || (rune->mCarrierId != 0 && rune->mCarrierId != uint32_t(s.mId));
        if (heldElsewhere)
            return false;
        rune->SetCarrier(this);
        sv.mCarriedRune = uint32_t(rune->s.mId);
    } else {
        Rune* carried = AsRune(FindUnitObject(int32_t(sv.mCarriedRune)));
        // The rune is let go only if it still names this creature, so that a rune meanwhile held
        // by another keeps its carrier.
        if (carried && carried->mCarrierId == uint32_t(s.mId))
            carried->SetCarrier(nullptr);
        sv.mCarriedRune = 0;
    }
    WorldServerFront& server = GetServerFront();
    // Only a networked server tells the others. A client applying the message below comes through
    // here too and must not send it again.
    if (server.IsNetworked() && server.IsServer()) {
        auto message = std::make_unique<Buffer>(kCarriedRuneMessageSize);
        message->WriteU8(kCarriedRuneMessage);
        message->WriteU32(uint32_t(s.mId));
        message->WriteU32(sv.mCarriedRune);
        server.Broadcast(std::move(message));
    }
    return true;
}

// Applies the server's change on the receiving machine through SetCarriedRune, logging and
// dropping what doesn't fit.
bool Creature::ApplyCarriedRuneMessage(Buffer& message) {
    uint8_t type = 0;
    uint32_t creatureId = 0, runeId = 0;
    // Taken before the reads move the cursor, so the log shows the message's full size.
    const size_t size = message.GetRemaining();
    if (size < kCarriedRuneMessageSize || !message.ReadU8(type) || type != kCarriedRuneMessage ||
        !message.ReadU32(creatureId) || !message.ReadU32(runeId)) {
        LogCarriedRune("bad message, bytes", uint32_t(size));
        return false;
    }
    auto* creature = dynamic_cast<Creature*>(FindUnitObject(int32_t(creatureId)));
    if (!creature) {
        LogCarriedRune("no creature", creatureId);
        return false;
    }
    GameThing* rune = nullptr;
    // Id 0 is a genuine drop. An unknown id must fail instead, because the null it yields would
    // otherwise be taken for a drop.
    if (runeId != 0) {
        rune = AsRune(FindUnitObject(int32_t(runeId)));
        if (!rune) {
            LogCarriedRune("no rune", runeId);
            return false;
        }
    }
    if (!creature->SetCarriedRune(rune)) {
        LogCarriedRune("held elsewhere here: rune", runeId);
        return false;
    }
    return true;
}
