#pragma once
// The bits of the second class word (GameThing::mTypeBits2) that name the shot and effect
// kinds, beside the SpecialFx bit every effect carries.

#include <cstdint>

namespace effect_bits {

constexpr uint32_t kExplosion1 = 0x40;
constexpr uint32_t kAcidExplosion = 0x200;
constexpr uint32_t kEnergyBallExplosion = 0x800;
constexpr uint32_t kLightning2Explosion = 0x4000;
constexpr uint32_t kFountainSpray = 0x80000;
constexpr uint32_t kBloodyBits = 0x200000;
constexpr uint32_t kDebris = 0x400000;
constexpr uint32_t kAnimaBurst = 0x800000;

} // namespace effect_bits
