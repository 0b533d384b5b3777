#include "app/frontend/GameOverScene.h"

#include "app/Application.h"
#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/ScreenManager.h"
#include "server/ServerFront.h"
#include "standins/ObjectDatabaseStandin.h"
#include "ui/Spectre.h"

#include <algorithm>

namespace {

constexpr uint32_t kAllianceFlag = 2;
constexpr uint32_t kCreatureClassFlag = 0x2000;
constexpr uint32_t kCreatureObjectFlag = 0x1000;
constexpr uint32_t kSceneDelayMs = 2000;
constexpr int32_t kSceneFollowRateMs = 1000;

bool TakesPart(const StandinObject& object) {
    return !object.markedForRemoval && (object.classFlags & kCreatureClassFlag) &&
           (object.objectFlags & kCreatureObjectFlag);
}

} // namespace

bool StandsOnTheOtherSide(const SceneCreature& creature, int32_t localArmy) {
    const bool localSide = creature.army == localArmy || creature.alliedToLocal;
    return !localSide || creature.endGameMark != 0;
}

int32_t GameOverAnimation(bool victory, bool otherSide) {
    return victory == otherSide ? kLamentAnimation : kCheerAnimation;
}

int32_t GameOverFollowedArmy(bool victory, const std::vector<SceneCreature>& creatures,
                             int32_t localArmy) {
    if (victory)
        return localArmy;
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
        for (StandinObject& object : app.mObjects->mObjects) {
            if (!TakesPart(object))
                continue;
            const SceneCreature creature{object.army,
                                         HasAllianceFlag(local, object.army, kAllianceFlag),
                                         object.endGameMark};
            const bool otherSide = StandsOnTheOtherSide(creature, local);
            object.Receive(kAnimationMessage, GameOverAnimation(victory, otherSide));
            creatures.push_back(creature);
        }
    }
    if (Spectre* viewpoint = app.mLocalSpectre) {
        viewpoint->DelayAutoStep(kSceneDelayMs);
        viewpoint->mAutoPlayer = GameOverFollowedArmy(victory, creatures, local);
        viewpoint->mAutoInterval = kSceneFollowRateMs;
    }
    if (victory && app.mSetup.campaign)
        app.SaveCampaignState();
}
