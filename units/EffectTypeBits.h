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

constexpr uint32_t kFireball = 0x80;
constexpr uint32_t kAcidBlob = 0x100;
constexpr uint32_t kEnergyBall = 0x400;
constexpr uint32_t kEnergySpiral = 0x8000;
constexpr uint32_t kPlasmaBall = 0x10000;
constexpr uint32_t kPlasmaSpiral = 0x20000;
constexpr uint32_t kMissile = 0x2000000;
constexpr uint32_t kLaserBolt = 0x4000000;
constexpr uint32_t kVulcan = 0x8000000;
constexpr uint32_t kSuckRay = 0x10000000;
constexpr uint32_t kEnergyBeam = 0x20000000;

} // namespace effect_bits
