/*
 * Sets up the scene between the end of a game and its statistics screen. One pass over the active
 * creatures makes each cheer or lament and records its side; that record then decides which army
 * the local viewpoint follows. The deciding functions work on plain SceneCreature values and touch
 * no game state.
 */
#include "app/frontend/GameOverScene.h"

#include "app/Application.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/ScreenManager.h"
#include "server/ServerFront.h"
#include "ui/Spectre.h"
#include "units/Creature.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>

namespace {

constexpr uint32_t kAllianceFlag = 2;
constexpr uint32_t kSceneDelayMs = 2000;
constexpr int32_t kSceneFollowRateMs = 1000;

// A creature that has turned traitor fights for the other side to the end.
uint8_t EndGameMark(const GameThing& object) {
    const auto* creature = dynamic_cast<const Creature*>(&object);
    // Anything that isn't a Creature gets 0, meaning no mark.
    return creature ? creature->sv.mIsTraitor : 0;
}

void PlayAnimation(GameThing& object, int32_t animation) {
    // Both values are passed by address as integers and live only until this function returns.
    const uint8_t uninterruptible = 0;
    object.HandleMessage(MsgPlayAnimation, reinterpret_cast<intptr_t>(&animation),
                         reinterpret_cast<intptr_t>(&uninterruptible));
}

} // namespace

bool StandsOnTheOtherSide(const SceneCreature& creature, int32_t localArmy) {
    const bool localSide = creature.army == localArmy || creature.alliedToLocal;
    // The mark works one way: it moves a local or allied creature to the other side, but never
    // brings an enemy over.
    return !localSide || creature.endGameMark != 0;
}

int32_t GameOverAnimation(bool victory, bool otherSide) {
    // Equal flags mean the creature's side lost: the other side after a victory, the local side
    // after a defeat.
    return victory == otherSide ? kLamentAnimation : kCheerAnimation;
}

int32_t GameOverFollowedArmy(bool victory, const std::vector<SceneCreature>& creatures,
                             int32_t localArmy) {
    if (victory)
        return localArmy;
    // Picks the highest army number, not the strongest army: with armies 2 and 3 on the other side
    // it returns 3. If nobody stands there, the local army is followed.
    int32_t highest = -1;
    for (const SceneCreature& creature : creatures)
        if (StandsOnTheOtherSide(creature, localArmy))
            highest = std::max(highest, creature.army);
    return highest >= 0 ? highest : localArmy;
}

void StartGameOverScene(bool victory) {
    Application& app = gApplication;
    app.SetMenuCursor(false);
    if (app.mMenuPage)
        app.mMenuPage->Clear();
    UseTimedInputCallbacks(victory ? ScreenManager::kVictoryStats : ScreenManager::kDefeatStats);
    app.UpdateViewport(true);

    const int32_t local = GetLocalPlayer();
    std::vector<SceneCreature> creatures;
    if (app.mObjects) {
        const ObjectList& list = app.mObjects->GetCreatures();
        for (GameThing *object = list.GetHead(), *next; object; object = next) {
            // Fetched before the message goes out, so the walk doesn't depend on what handling it
            // does to this object's place in the list.
            next = list.GetNext(object);
            if (!object->s.mbActive || !(object->ObjectTypeBits & type_bits::kCreature))
                continue;
            const int32_t army = object->s.mPlayerId;
            const SceneCreature creature{army, HasAllianceFlag(local, army, kAllianceFlag),
                                         EndGameMark(*object)};
            const bool otherSide = StandsOnTheOtherSide(creature, local);
            PlayAnimation(*object, GameOverAnimation(victory, otherSide));
            creatures.push_back(creature);
        }
    }
    if (Spectre* viewpoint = app.mLocalSpectre) {
        viewpoint->DelayAutoStep(kSceneDelayMs);
        // Has to come after the loop, which fills `creatures`.
        viewpoint->mAutoPlayer = GameOverFollowedArmy(victory, creatures, local);
        viewpoint->mAutoInterval = kSceneFollowRateMs;
    }
    // A defeat, or a game outside the campaign, saves nothing here.
    if (victory && app.mSetup.campaign)
        app.SaveCampaignState();
}
