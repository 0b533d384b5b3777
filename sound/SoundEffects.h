#pragma once
// The game's named sound effects (sound/SoundEffectList.h), registered and loaded when sound
// starts, in that order, so they receive the ids 1 to 75. The game code plays them through
// these ids (0 while sound is off).

#include <cstdint>

enum class SoundEffectKind { Interface, Positional };

struct SoundEffect {
    const char* spec;
    uint16_t* id;
    SoundEffectKind kind;
};

// The ids: one variable per effect, or an array indexed by grade 1 to 3 at 0 to 2.
#define QV_SOUND_EFFECT(variable, spec, kind) extern uint16_t variable;
#define QV_SOUND_EFFECT_GRADES(array, spec1, spec2, spec3, kind) extern uint16_t array[3];
#include "sound/SoundEffectList.h"
#undef QV_SOUND_EFFECT
#undef QV_SOUND_EFFECT_GRADES

#define QV_SOUND_EFFECT(variable, spec, kind) +1
#define QV_SOUND_EFFECT_GRADES(array, spec1, spec2, spec3, kind) +3
constexpr int kSoundEffectCount = 0
#include "sound/SoundEffectList.h"
    ;
#undef QV_SOUND_EFFECT
#undef QV_SOUND_EFFECT_GRADES

extern const SoundEffect kSoundEffects[kSoundEffectCount];
