#pragma once
// The victory and defeat scenes that run between the last moment of a game and its statistics:
// every creature plays a cheer or a lament, and the camera turns to the side that matters.

#include <cstdint>
#include <vector>

constexpr int32_t kLamentAnimation = 6;
constexpr int32_t kCheerAnimation = 9;

struct SceneCreature {
    int32_t army = 0;
    bool alliedToLocal = false; // the local army's alliance word toward it has the watch flag
    uint8_t endGameMark = 0;
};

// True for a creature on the other side: an army that is neither the local one nor allied
// to it, or one of the local side that the game marked for the end.
bool StandsOnTheOtherSide(const SceneCreature& creature, int32_t localArmy);

// The animation a creature plays: the local side cheers after a victory and laments after a
// defeat; the other side does the reverse.
int32_t GameOverAnimation(bool victory, bool otherSide);

// The army the camera follows: the local army after a victory; after a defeat the highest army
// on the other side, or the local army when there is none.
int32_t GameOverFollowedArmy(bool victory, const std::vector<SceneCreature>& creatures,
                             int32_t localArmy);

// Sets the scene up in the running game (enter callback of the victory and defeat scenes).
void StartGameOverScene(bool victory);
