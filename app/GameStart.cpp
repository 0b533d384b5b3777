/*
 * Trims a world that has already been read to the armies in play, sets the players' anima and
 * passes saved player records on to the server's loader.
 */
#include "app/GameStart.h"

#include "app/saves/SaveGameLoader.h"
#include "server/PlayerRecord.h"
#include "server/ServerFront.h"
#include "world/ObjectDatabase.h"

#include "world/GameThing.h"

#include <sstream>
#include <vector>

namespace {

constexpr int32_t kPreplacedTypeLimit = 128;
// Being below the limit, 0 makes RemoveExtraArmies treat each object as pre-placed.
constexpr int32_t kPreplacedTypeValue = 0;

} // namespace

bool IsOutsideArmiesInPlay(int32_t army, int32_t typeValue, int32_t armies, bool defaultObjects) {
    if (armies == -1)
        return false;
    // With 2 armies, army 3 goes in either case and army 1's pre-placed objects go only without
    // the default objects; army 0 stays.
    if (army > armies)
        return true;
    return !defaultObjects && army >= 1 && typeValue < kPreplacedTypeLimit;
}

void RemoveExtraArmies(ObjectDatabase& objects, int32_t armies, bool defaultObjects) {
    if (armies == -1)
        return;
    // Collected first and marked afterwards, so that marking cannot disturb the walk along the
    // list.
    std::vector<GameThing*> leaving;
    const ObjectList& all = objects.GetAllObjects();
    for (GameThing* object = all.GetHead(); object; object = all.GetNext(object))
        if (IsOutsideArmiesInPlay(object->s.mPlayerId, kPreplacedTypeValue, armies, defaultObjects))
            leaving.push_back(object);
    for (GameThing* object : leaving)
        objects.MarkForRemoval(object);
    objects.Update(0.0f); // the removals take effect now
}

bool GiveStartingAnima(int32_t row) {
    if (row < 1 || row >= kStartingAnimaRows)
        return false;
    for (int32_t player = 0; player < kPlayerCount; ++player) {
        float held[kStartingAnimaKinds] = {};
        GetPlayerAnima(player, &held[0], &held[1], &held[2]);
        // Spending what is held keeps the old amounts from adding to the row's: row 2 gives 500,
        // 250 and 0.
        SpendPlayerAnima(player, held[0], held[1], held[2]);
        for (int32_t kind = 0; kind < kStartingAnimaKinds; ++kind)
            IncreasePlayerAnima(player, kStartingAnima[row][kind], kind);
    }
    return true;
}

bool RestoreSavedPlayers(const SavedPlayerRecords& players) {
    std::istringstream records(players.bytes, std::ios::binary);
    return LoadPlayerRecords(records);
}
