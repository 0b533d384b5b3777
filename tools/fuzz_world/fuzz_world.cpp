// Feeds arbitrary bytes to the world's readers. The first byte chooses: a save's objects section
// (then saved again, loaded again, ticked, purged and dumped), a scenario's templates and
// instances, or one state record read into an object (a plain one, the viewpoint, a mover or an
// actor, a fountain, a rune, a death, a launcher, a random spawn, an effect, building sparks or
// a shot),
// which must then write back stably; the viewpoint is then stepped as a camera, movers and
// actors are driven and dropped, the others ticked. An actor's network motion message ('P')
// and a fountain's state message ('D') are fed as well.

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "platform/DebugOutput.h"
#include "server/ServerEnvironment.h"
#include "ui/Spectre.h"
#include "units/EnergyBall.h"
#include "units/Explosions.h"
#include "units/ShotBeams.h"
#include "units/ShotKinds.h"
#include "units/Zots.h"
#include "world/Actor.h"
#include "world/DyingThing.h"
#include "world/Fountain.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectFactory.h"
#include "world/ObjectMessages.h"
#include "world/Rune.h"
#include "world/Spawners.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

namespace {

// Quiet unless QV_FUZZ_LOG is set, to read what a crashing input did.
const bool kQuietLog = [] {
    const bool log = std::getenv("QV_FUZZ_LOG") != nullptr;
    gDebugger.SetDebugOutputEnabled(log);
    if (log)
        platform::SetDebugOutputSink([](const char* text) { std::fputs(text, stderr); });
    return true;
}();

void AddTemplates(ObjectDatabase& objects) {
    for (const char* name : {"Rock", "Tree", "Spectre"}) {
        GameThing* object = CreateObjectByName(name[0] == 'R' ? "GameThing" : name);
        if (!object)
            object = CreateObjectByName("Scenery");
        object->mName = name;
        objects.AddTemplate(object);
    }
}

void Exercise(ObjectDatabase& objects) {
    float elapsed = 0.5f;
    objects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&elapsed), 0);
    objects.Update(4.0f);
    objects.DumpObjects();
}

void LoadSave(const std::string& bytes) {
    ObjectDatabase objects;
    AddTemplates(objects);
    std::istringstream file(bytes, std::ios::binary);
    objects.LoadObjects(file);
    std::ostringstream saved(std::ios::binary);
    if (objects.SaveObjects(saved)) {
        ObjectDatabase again;
        AddTemplates(again);
        std::istringstream reread(saved.str(), std::ios::binary);
        if (!again.LoadObjects(reread))
            __builtin_trap(); // what we wrote must read back
    }
    Exercise(objects);
}

void ReadScenario(const std::string& bytes) {
    ObjectDatabase objects;
    std::istringstream file(bytes, std::ios::binary);
    if (objects.ReadTemplates(file))
        objects.ReadInstances(file, 0.0f, 1.0f);
    if (GameThing* first = objects.GetTemplateAt(0))
        objects.CreateFromTemplate(first, Vector3(1.0f, 2.0f, 3.0f));
    Exercise(objects);
}

// Ticks that stand still unless the target moves them, so a saved deadline reads back the same.
class FrozenClock : public ServerEnvironment {
public:
    uint32_t GetTickCount() const override { return mTicks; }
    uint32_t mTicks = 100000;
};

FrozenClock gClock;

const bool kFrozenClock = [] {
    Spectre::SetEnvironment(&gClock);
    return true;
}();

std::string Written(GameThing& object, int id) {
    Buffer buffer(4096);
    object.HandleMessage(id, reinterpret_cast<intptr_t>(&buffer), 0);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
}

// A record read once writes out the same bytes however often it goes round.
template <class Thing>
std::string ReadAndWrite(std::string bytes, int readId) {
    Thing thing;
    Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    thing.HandleMessage(readId, reinterpret_cast<intptr_t>(&buffer), 0);
    return Written(thing, readId - 1);
}

// A record read once writes out the same bytes however often it goes round. The viewpoint
// recomputes its collision centre from the position it reads, so its records settle one round
// later when the stored centre did not match.
template <class Thing>
std::string ReadRecord(const std::string& bytes, int readId, int settlingRounds = 0) {
    std::string once = ReadAndWrite<Thing>(bytes, readId);
    for (int round = 0; round < settlingRounds; ++round)
        once = ReadAndWrite<Thing>(once, readId);
    if (ReadAndWrite<Thing>(once, readId) != once)
        __builtin_trap();
    return once;
}

// Whatever a viewpoint read, its camera steps, turns and writes without fault.
void StepViewpoint(Spectre& spectre) {
    spectre.CameraForward();
    spectre.CameraStrafeLeft();
    spectre.CameraPitchUp();
    for (int step = 0; step < 3; ++step) {
        gClock.mTicks += 700;
        spectre.Update();
        spectre.MouseLook(40, -40);
    }
    spectre.CameraLevel();
    float matrix[12];
    Vector3 lookAt;
    spectre.GetViewMatrix(matrix, lookAt);
    Written(spectre, MsgWriteState);
}

void ReadViewpointState(const std::string& bytes) {
    std::string once = ReadRecord<Spectre>(bytes, MsgReadState, 1);
    Spectre spectre;
    Buffer buffer(reinterpret_cast<uint8_t*>(once.data()), once.size());
    spectre.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&buffer), 0);
    StepViewpoint(spectre);
}

void ReadViewpointScenario(const std::string& bytes) {
    Spectre spectre;
    std::istringstream file(bytes, std::ios::binary);
    spectre.HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&file), 0);
    StepViewpoint(spectre);
}

// Whatever a mover or actor read, it moves, falls, lands and follows orders without fault.
void Drive(Mover& mover) {
    if (auto* actor = dynamic_cast<Actor*>(&mover)) {
        actor->DriveTo(Vector3(300.0f, -200.0f, 0.0f), true);
        actor->DriveThrough(Vector3(-50.0f, 10.0f, 0.0f), 0.1f);
    }
    for (int step = 0; step < 4; ++step) {
        float elapsed = step == 2 ? 0.0f : 0.3f;
        mover.HandleMessage(step == 3 ? MsgClientTick : MsgTick,
                            reinterpret_cast<intptr_t>(&elapsed), 0);
        if (step == 1)
            mover.BeginFreeFall();
    }
    Written(mover, MsgWriteState);
}

template <class Thing>
void ReadMoverState(const std::string& bytes, int readId) {
    std::string once = ReadRecord<Thing>(bytes, readId);
    Thing thing;
    Buffer buffer(reinterpret_cast<uint8_t*>(once.data()), once.size());
    thing.HandleMessage(readId, reinterpret_cast<intptr_t>(&buffer), 0);
    Drive(thing);
}

void ReadMoverScenario(const std::string& bytes, bool actor) {
    std::unique_ptr<Mover> mover(actor ? new Actor : new Mover);
    std::istringstream file(bytes, std::ios::binary);
    mover->HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&file), 0);
    Drive(*mover);
}

// A motion message from the network steers a copy that the network controls.
void ApplyMotion(std::string bytes) {
    Actor actor;
    actor.HandleMessage(Actor::kMsgNetworkControl, 0, 0);
    actor.HandleMessage(Actor::kMsgHeading, bytes.empty() ? 0 : bytes[0] * 12345678, 0);
    Buffer message(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    actor.ApplyNetworkUpdate(message);
    Drive(actor);
}

// An effect read from a record writes it back stably, builds its look and ticks.
template <class Effect>
void ReadEffectState(const std::string& bytes, int readId) {
    const std::string once = ReadRecord<Effect>(bytes, readId);
    Effect effect;
    Buffer buffer(reinterpret_cast<uint8_t*>(const_cast<char*>(once.data())), once.size());
    effect.HandleMessage(readId, reinterpret_cast<intptr_t>(&buffer), 0);
    effect.HandleMessage(MsgInitVisuals, 0, 0);
    float seconds = 0.05f;
    effect.HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&seconds), 0);
}

// A shot read from a saved record writes it back stably (an energy ball keeps its path above
// where it stands, which may round once), builds its look, flies and draws its ticks; the same
// bytes as a network record (which ticks the ball as it arrives) read without fault.
template <class Shot>
void ReadShotState(const std::string& bytes) {
    const std::string once = ReadRecord<Shot>(bytes, MsgReadState, 2);
    for (int readId : {MsgReadState, MsgReadNetworkState}) {
        Shot shot;
        const std::string& record = readId == MsgReadState ? once : bytes;
        Buffer buffer(reinterpret_cast<uint8_t*>(const_cast<char*>(record.data())), record.size());
        shot.HandleMessage(readId, reinterpret_cast<intptr_t>(&buffer), 0);
        shot.HandleMessage(MsgInitVisuals, 0, 0);
        for (float seconds : {0.05f, 0.5f})
            shot.HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&seconds), 0);
        Written(shot, MsgWriteNetworkState);
    }
}

// Whatever a living world object read, it ticks (host and client), writes and is removed without
// fault, in a world that holds a copy of it.
template <class Thing>
void ReadAndTick(const std::string& bytes, int readId) {
    std::string once = ReadRecord<Thing>(bytes, readId);
    ObjectDatabase objects;
    DatabaseWorldGame game(&objects);
    SetWorldGame(&game);
    AddTemplates(objects);
    auto* thing = new Thing;
    Buffer buffer(reinterpret_cast<uint8_t*>(once.data()), once.size());
    thing->HandleMessage(readId, reinterpret_cast<intptr_t>(&buffer), 0);
    thing->s.mId = 9;
    // A launcher may throw 65535 of each kind, as its saved count allows; a few show the same.
    if constexpr (std::is_same_v<Thing, ObjectLauncher>) {
        thing->mCountA = std::min(thing->mCountA, 8);
        thing->mCountB = std::min(thing->mCountB, 8);
    }
    if (objects.AddObject(thing)) {
        thing->HandleMessage(MsgInitVisualsAfterLoad, 0, 0);
        thing->HandleMessage(MsgInitVisuals, 0, 0);
        for (int id : {int(MsgTick), int(MsgClientTick), int(MsgAnimationFinished)}) {
            float elapsed = 0.7f;
            thing->HandleMessage(id, reinterpret_cast<intptr_t>(&elapsed), 0);
        }
        Written(*thing, MsgWriteNetworkState);
        Exercise(objects);
    } else {
        delete thing;
    }
    SetWorldGame(nullptr);
}

// A fountain's state message from the host, of any length and content.
void ApplyFountainState(std::string bytes) {
    Fountain fountain;
    Buffer message(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    fountain.HandleMessage(Fountain::kReadStateMessage, reinterpret_cast<intptr_t>(&message), 0);
    float elapsed = 0.3f;
    fountain.HandleMessage(MsgClientTick, reinterpret_cast<intptr_t>(&elapsed), 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 22) {
    case 0:
        LoadSave(bytes);
        break;
    case 1:
        ReadScenario(bytes);
        break;
    case 2:
        ReadRecord<GameThing>(bytes, MsgReadState);
        break;
    case 3:
        ReadRecord<GameThing>(bytes, MsgReadNetworkState);
        break;
    case 4:
        ReadViewpointState(bytes);
        break;
    case 5:
        ReadViewpointScenario(bytes);
        break;
    case 6:
        ReadMoverState<Mover>(bytes, MsgReadState);
        break;
    case 7:
        ReadMoverState<Actor>(bytes, MsgReadState);
        break;
    case 8:
        ReadMoverState<Actor>(bytes, MsgReadNetworkState);
        break;
    case 9:
        ApplyMotion(bytes);
        break;
    case 10:
    case 11:
        ReadMoverScenario(bytes, data[0] % 22 == 10);
        break;
    case 12:
        ReadAndTick<Fountain>(bytes, data[0] & 0x80 ? MsgReadNetworkState : MsgReadState);
        break;
    case 13:
        ApplyFountainState(bytes);
        break;
    case 14:
        ReadAndTick<Rune>(bytes, data[0] & 0x80 ? MsgReadNetworkState : MsgReadState);
        break;
    case 15:
        ReadAndTick<DyingThing>(bytes, data[0] & 0x80 ? MsgReadNetworkState : MsgReadState);
        break;
    case 16:
        ReadAndTick<ObjectLauncher>(bytes, MsgReadState);
        break;
    case 17:
        ReadAndTick<RandomThing>(bytes, MsgReadState);
        break;
    case 18:
        ReadEffectState<Explosion1>(bytes, data[0] & 0x10 ? MsgReadState : MsgReadNetworkState);
        break;
    case 19:
        ReadEffectState<Zots>(bytes, data[0] & 0x10 ? MsgReadState : MsgReadNetworkState);
        break;
    case 20:
        ReadShotState<EnergyBall>(bytes);
        break;
    case 21:
        if (data[0] & 0x40)
            ReadShotState<Vulcan>(bytes);
        else
            ReadShotState<PlasmaBall>(bytes);
        break;
    default:
        LoadSave(bytes);
        break;
    }
    return 0;
}
