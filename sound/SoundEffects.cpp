/*
 * Expands one effect list twice, first into the id variables and then into a table that ties each
 * sound spec to the address of its id, for startup to fill in.
 */
#include "sound/SoundEffects.h"

#define QV_SOUND_EFFECT(variable, spec, kind) uint16_t variable;
#define QV_SOUND_EFFECT_GRADES(array, spec1, spec2, spec3, kind) uint16_t array[3];
#include "sound/SoundEffectList.h"
#undef QV_SOUND_EFFECT
#undef QV_SOUND_EFFECT_GRADES

// A graded effect yields three entries, matching the +3 in kSoundEffectCount.
const SoundEffect kSoundEffects[kSoundEffectCount] = {
#define QV_SOUND_EFFECT(variable, spec, kind) {spec, &variable, SoundEffectKind::kind},
#define QV_SOUND_EFFECT_GRADES(array, spec1, spec2, spec3, kind)                                   \
    {spec1, &array[0], SoundEffectKind::kind}, {spec2, &array[1], SoundEffectKind::kind},          \
        {spec3, &array[2], SoundEffectKind::kind},
#include "sound/SoundEffectList.h"
#undef QV_SOUND_EFFECT
#undef QV_SOUND_EFFECT_GRADES
};
