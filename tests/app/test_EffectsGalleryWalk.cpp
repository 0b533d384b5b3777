// The effects and shot kinds in the running game: the console's "Spawn" and "Boom" make each
// kind at the pointer on the demo map, at the particle detail of the moment, with alpha textures
// and, in a second game, colour-keyed ones; two armies' creatures fight with their shots, blood
// and halos. The shots are kept in walk_shots/ ("gallery_*.bmp") for the eye.

#include "app/Application.h"
#include "app/console/Console.h"
#include "app/console/ConsoleSupport.h"
#include "app/settings/Settings.h"
#include "platform/window/EventInjection.h"
#include "tests/app/WalkFixture.h"
#include "ui/Spectre.h"
#include "units/Projectile.h"
#include "world/EffectTextures.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::kEnter;
using walk::Press;

// A patch of open grass in the first view of the demo.
constexpr int kPointerX = 290, kPointerY = 250;
// Below the middle of the view once the viewpoint has come close.
constexpr int kCloseX = 330, kCloseY = 250;

int CountNamed(const char* name) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    int count = 0;
    if (objects)
        for (const GameThing* object : objects->GetAllObjects())
            count += object->s.mbActive && object->mName == name;
    return count;
}

// The newest object of the template in the world; null when there is none.
Projectile* NewestShot(const char* name) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    Projectile* newest = nullptr;
    if (objects)
        for (GameThing* object : objects->GetAllObjects())
            if (object->s.mbActive && object->mName == name &&
                (object->ObjectTypeBits & type_bits::kProjectile) &&
                (!newest || object->s.mId > newest->s.mId))
                newest = static_cast<Projectile*>(object);
    return newest;
}

// The scenery and creatures nearest the point, nearest first: what the beams are aimed at.
std::vector<GameThing*> NearestThings(const Vector3& point) {
    std::vector<GameThing*> things;
    if (ObjectDatabase* objects = GetWorldGame().GetObjects())
        for (GameThing* object : objects->GetAllObjects())
            if (object->s.mbActive &&
                (object->ObjectTypeBits & (type_bits::kScenery | type_bits::kCreature)))
                things.push_back(object);
    std::sort(things.begin(), things.end(), [&](const GameThing* a, const GameThing* b) {
        return DistanceSquared(a->s.mPosition, point) < DistanceSquared(b->s.mPosition, point);
    });
    return things;
}

// Spawns the shot at the pointer through the console, lifts it off the ground and sends it on:
// flying kinds lobbed at a point to the side, beams at the nearest scenery or creature.
walk::Step ShotStep(const char* name, bool beam, int settleMs = 60) {
    return {name,
            [name, beam] {
                gApplication.mSettings->SpecialFX = 6;
                const std::string line = std::string("Spawn ") + name + " 1";
                EXPECT_TRUE(ExecuteConsoleCommand(line.c_str())) << line;
                Projectile* shot = NewestShot(name);
                ASSERT_NE(shot, nullptr) << name;
                shot->SetPosition(shot->s.mPosition + Vector3(0.0f, 0.0f, 30.0f));
                const std::vector<GameThing*> near = NearestThings(shot->s.mPosition);
                // The bolt and the suck ray run from the second nearest; the tracer gun fires from
                // where it stands.
                if (beam && near.size() >= 2)
                    shot->LaunchAtObject(*near[0],
                                         name != std::string("Vulcan") ? near[1]->s.mId : 0);
                else
                    shot->LaunchAtPoint(shot->s.mPosition + Vector3(150.0f, 150.0f, 0.0f), 0);
            },
            SM::kLoadedGame,
            false,
            nullptr,
            settleMs};
}

// Spawns the template at the pointer through the console, where it is found at once.
walk::Step SpawnStep(const char* name, int detailSetting, int settleMs = 120) {
    return {name,
            [name, detailSetting] {
                gApplication.mSettings->SpecialFX = detailSetting + 1;
                const std::string line = std::string("Spawn ") + name + " 1";
                EXPECT_TRUE(ExecuteConsoleCommand(line.c_str())) << line;
                EXPECT_GT(CountNamed(name), 0) << name;
            },
            SM::kLoadedGame,
            false,
            nullptr,
            settleMs};
}

// Into the game and close to the grass under the pointer, which then points below the middle
// of the view, on the ground before the camera.
std::vector<walk::Step> StepsIntoTheGame() {
    return {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"aim", [] { platform::InjectMouseMove(kPointerX, kPointerY); }, SM::kLoadedGame},
        {"approach",
         [] {
             Vector3 point;
             ASSERT_TRUE(console::PickGroundPoint(point));
             gApplication.mLocalSpectre->LookAtPoint(point);
             platform::InjectMouseMove(kCloseX, kCloseY);
         },
         SM::kLoadedGame},
        {"boom",
         [] {
             EXPECT_TRUE(ExecuteConsoleCommand("Boom"));
             EXPECT_GT(CountNamed("Explosion1"), 0);
         },
         SM::kLoadedGame},
    };
}

class EffectsGalleryWalk : public RuntimeWalkFixture {
protected:
    // The game reads its texture form when it starts.
    void UseColourKeyedTextures() {
        std::ofstream ini(mDir.Path() + "/QuorvaneDemo.ini");
        ini << "[QuorvaneTellmar]\nUseAlpha=0\n";
    }
};

TEST_F(EffectsGalleryWalk, EveryEffectAndShotKindShowsAtThePointerAndArmiesFight) {
    std::vector<walk::Step> steps = StepsIntoTheGame();
    for (int detail : {5, 0, 9})
        for (const char* kind : {"AcidExplosion", "EnergyBallExplosion", "Lightning2Explosion"})
            steps.push_back(SpawnStep(kind, detail));
    for (const char* kind : {"Fireball", "AcidBlob", "PlasmaBall", "EnergyBall", "Missile",
                             "LaserBolt", "Lightning2", "EnergyBeam"})
        steps.push_back(ShotStep(kind, false));
    for (const char* kind : {"Vulcan", "SuckRay", "Lightning"})
        steps.push_back(ShotStep(kind, true));
    // A fight: two drifters of army 2 against two heavy crawlers of army 1, halos on.
    steps.push_back(
        {"armies",
         [] {
             SetStatusBoxMode(1);
             for (const char* line : {"Spawn BAA 2", "Spawn BAA 2", "Spawn CAA 1", "Spawn CAA 1"})
                 EXPECT_TRUE(ExecuteConsoleCommand(line)) << line;
         },
         SM::kLoadedGame, false, nullptr, 1500});
    for (int i = 0; i < 4; ++i)
        steps.push_back({"fight", [] {}, SM::kLoadedGame, false, nullptr, 1000});
    const WalkResult result = Walk(steps, "gallery_", "window", 6000);
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
}

TEST_F(EffectsGalleryWalk, ColourKeyedTexturesShowTheSameKinds) {
    UseColourKeyedTextures();
    std::vector<walk::Step> steps = StepsIntoTheGame();
    for (const char* kind : {"AcidExplosion", "EnergyBallExplosion", "Lightning2Explosion"})
        steps.push_back(SpawnStep(kind, 5));
    for (const char* kind : {"Fireball", "PlasmaBall", "EnergyBall", "Missile"})
        steps.push_back(ShotStep(kind, false));
    const WalkResult result = Walk(steps, "gallery_keyed_", "window", 3000);
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
}

} // namespace
