#pragma once
// The game's named sound effects, registered and loaded when sound starts, in this order, so
// they receive the ids 1 to 75. The game code plays them through these ids (0 while sound is
// off).

#include <cstdint>

enum class SoundEffectKind { Interface, Positional };

struct SoundEffect {
    const char* spec;
    uint16_t* id;
    SoundEffectKind kind;
};

constexpr int kSoundEffectCount = 75;
extern const SoundEffect kSoundEffects[kSoundEffectCount];

// Interface sounds.
extern uint16_t gSoundCancel, gSoundMenuChange, gSoundClick, gSoundOrder, gSoundChat, gSoundMinimap,
    gSoundNoCanDo, gSoundBackButton;

// World sounds.
extern uint16_t gSoundTeleport, gSoundHealingLoop, gSoundHiveUnderAttack, gSoundPlantSeed,
    gSoundRuneAcquire;
// Grades 1 to 3 at indices 0 to 2.
extern uint16_t gSoundRuneBattle[3], gSoundRuneTransform[3], gSoundRuneWill[3],
    gSoundRuneTransport[3], gSoundRuneMayhem[3], gSoundRuneProsper[3];

// Weapons: charge, launch and impact.
extern uint16_t gSoundLaserLaunch, gSoundLaserImpact, gSoundPlasmaCharge, gSoundPlasmaLaunch,
    gSoundPlasmaImpact, gSoundWBlasterCharge, gSoundWBlasterLaunch, gSoundWBlasterImpact,
    gSoundSuckRayCharge, gSoundSuckRayLaunch, gSoundSuckRayImpact, gSoundVulcanSteady,
    gSoundVulcanEnd, gSoundVulcanImpact, gSoundMissileLaunch, gSoundMissileImpact,
    gSoundBeamShotCharge, gSoundBeamShotLaunch, gSoundEBallShotCharge, gSoundEBallShotLaunch,
    gSoundEWaveBlastCharge, gSoundEWaveBlastLaunch, gSoundLightShotCharge, gSoundLightShotLaunch,
    gSoundNapalmShotLaunch, gSoundNapalmShotCharge, gSoundAcidShotImpact, gSoundBeamShotImpact,
    gSoundEBallShotImpact, gSoundEWaveBlastImpact, gSoundLightShotImpact, gSoundNapalmShotImpact;

// Hits by damage grade (indices 0 to 2): on objects, on creatures, on hives.
extern uint16_t gSoundCreatureHitObject[3], gSoundCreatureHitCreature[3], gSoundCreatureHitHive[3];

extern uint16_t gSoundScary, gSoundQuake, gSoundEat;
