#pragma once
// The class-bit words of every game object. Each constructor ORs in the bit of its own class,
// so a word names the whole ancestry; draw passes, queries and damage handling test these bits
// instead of asking for the run-time type.

#include <cstdint>

namespace type_bits {

// ObjectTypeBits
constexpr uint32_t kGameThing = 0x1;
constexpr uint32_t kActor = 0x2;
constexpr uint32_t kMover = 0x4;
constexpr uint32_t kBuilding = 0x8;
constexpr uint32_t kAnimaPlant = 0x10;
constexpr uint32_t kStorageBldg = 0x20;
constexpr uint32_t kGunTower = 0x40;
constexpr uint32_t kHiveBld = 0x80;
constexpr uint32_t kFence = 0x100;
constexpr uint32_t kRadarBuilding = 0x200;
constexpr uint32_t kMine = 0x400;
constexpr uint32_t kCrawler = 0x800;
constexpr uint32_t kCreature = 0x1000;
constexpr uint32_t kDyingThing = 0x2000;
constexpr uint32_t kFloater = 0x4000;
constexpr uint32_t kFountain = 0x8000;
constexpr uint32_t kKeyRect = 0x10000;
constexpr uint32_t kKeyRadius = 0x20000;
constexpr uint32_t kKeyPath = 0x40000;
constexpr uint32_t kKeyPoint = 0x80000;
constexpr uint32_t kObserverPoint = 0x100000;
constexpr uint32_t kSpawnPoint = 0x200000;
constexpr uint32_t kProjectile = 0x400000;
constexpr uint32_t kRune = 0x800000;
constexpr uint32_t kScenery = 0x1000000;
constexpr uint32_t kFoliage = 0x2000000;
constexpr uint32_t kAnimaCrystal = 0x4000000;
constexpr uint32_t kMarkerRelic = 0x8000000;
constexpr uint32_t kSpectre = 0x10000000;
constexpr uint32_t kStrider = 0x20000000;
constexpr uint32_t kVObject = 0x40000000;
constexpr uint32_t kBuildingProj = 0x80000000;

// mTypeBits2
constexpr uint32_t kObjectLauncher = 0x1;
constexpr uint32_t kRandomThing = 0x2;
constexpr uint32_t kMotherShip = 0x4;
constexpr uint32_t kSpecialFx = 0x20;
constexpr uint32_t kRandomSound = 0x40000;
constexpr uint32_t kAnimaBurst = 0x800000;
constexpr uint32_t kVulcan = 0x8000000;
constexpr uint32_t kSuckRay = 0x10000000;

} // namespace type_bits

// Bits of s.mCollisionType.
namespace collision_bits {
constexpr int32_t kSphere = 0x1;
constexpr int32_t kCylinder = 0x2;
constexpr int32_t kBox = 0x4;
constexpr int32_t kCollidable = 0x8;
constexpr int32_t kGroundTest = 0x10;
constexpr int32_t kActiveCollider = 0x20;
constexpr int32_t kYields = 0x40;
constexpr int32_t kShot = 0x80;
constexpr int32_t kShotProof = 0x100;
} // namespace collision_bits
