// A player's creature wins over the neutral creatures it sees: they join its player, and the
// players read of it.

#include "ai/SlaveCreatureAI.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "server/ServerFront.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <string>

namespace {

constexpr int32_t kNeutral = 0;
constexpr int32_t kFirstPlayer = 1;
constexpr uint32_t kAllianceWithFirstPlayer = 8;

// The text with "%s" and "%d" put in by hand: a string-table text is never a format.
std::string FillIn(std::string text, const std::string& name, int32_t player) {
    // An absent mark is left alone, since replacing at npos would throw. With the name "Imp" and
    // player 2, "%s joins %d" becomes "Imp joins 2".
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    const std::size_t number = text.find("%d");
    if (number != std::string::npos)
        text.replace(number, 2, std::to_string(player));
    return text;
}

// The cast is unchecked, so the caller must have tested the kVObject bit first. A null or empty
// display name falls back to the object's own name.
std::string LocalName(const GameThing& creature) {
    const auto& visible = static_cast<const VObject&>(creature);
    const char* name = visible.GetDisplayName().GetText();
    return name && *name ? name : creature.mName.GetText();
}

} // namespace

// Works from the contacts of the last scan, so each id is looked up again before its owner
// changes. A neutral unit wins nobody over.
void SlaveCreatureAI::WinOverNeutrals(const GameThing& unit) {
    const int32_t player = unit.s.mPlayerId;
    if (player == kNeutral)
        return;
    const bool networked = GetServerFront().IsNetworked();
    // Outside a networked game only the first player and those allied with it win creatures over;
    // in a networked one every non-neutral player does.
    if (!networked && player != kFirstPlayer &&
        !GetWorldGame().AreAllied(player, kFirstPlayer, kAllianceWithFirstPlayer))
        return;
    // Null when the server here is no RealServer: the creatures still change owner, but no chat
    // text is added.
    auto* host = dynamic_cast<RealServer*>(GetServer());
    const std::vector<int32_t> creatures = mContacts.mCreatures; // owners change below
    for (int32_t id : creatures) {
        const GameThing* creature = FindGameObject(id);
        // The creature may have gone or found an owner since the scan. The type bit is what makes
        // the cast in LocalName valid.
        if (!creature || creature->s.mPlayerId != kNeutral ||
            !(creature->ObjectTypeBits & type_bits::kVObject))
            continue;
        // Copied before the owner changes, so the text below needs nothing more from the creature.
        const std::string name = LocalName(*creature);
        ChangeObjectOwner(id, player);
        if (!host)
            continue;
        ServerEnvironment& environment = host->GetEnvironment();
        const std::string text = networked
                                     ? FillIn(environment.GetString("Seduction"), name, player)
                                     : FillIn(environment.GetString("VektsAWeenie"), name, player);
        environment.AddChatText(text.c_str());
    }
}
