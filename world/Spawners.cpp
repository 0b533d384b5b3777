/*
 * Runs two kinds of map object that do their work on a tick and then remove themselves.
 * OneTickSpawner turns MsgTick into Act followed by MsgRemoveSelf, and MsgRead into GameThing's
 * record followed by ReadSpawnerPart; ObjectLauncher and RandomThing fill in both hooks and handle
 * their own state fields before passing the message to the base. Both look up a template by name,
 * spawn from it through the game and broadcast what was made. SpawnerSound holds at most one
 * loaded reference and gives it back when destroyed.
 */
#include "world/Spawners.h"

#include "common/renderer/ImageStream.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "foundation/Random.h"
#include "world/BufferFields.h"
#include "world/Mover.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <istream>

namespace {

constexpr float kThrowSpread = 50.0f;

bool ReadClassName(std::istream& file, String& name) {
    return ReadNameField(file, GameThing::kNameFieldSize, name);
}

// Saved counts keep 2 bytes: a count beyond them (or below 0) is bounded at read, with a line.
int32_t BoundedCount(int32_t count, int32_t id) {
    // A count of 70000 becomes 65535 and -3 becomes 0, so the 16-bit fields of the saved state
    // hold it whole.
    const int32_t bounded = std::clamp(count, 0, ObjectLauncher::kMaxCount);
    if (bounded != count) {
        gDebugger << "ObjectLauncher " << id << ": count " << count << " taken as " << bounded
                  << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
    return bounded;
}

} // namespace

SpawnerSound::~SpawnerSound() {
    // Pairs with the single load in Use. A copied spawner starts without a reference, as the copy
    // constructor takes the id alone, so it never unloads what the original loaded.
    if (mLoaded)
        GetWorldSound().UnloadSound(mId);
}

void SpawnerSound::Use(const Vector3& position, bool play) {
    if (mId == 0)
        return;
    WorldSound& sound = GetWorldSound();
    // The load does not depend on play: a launcher that stays quiet takes its reference too.
    if (!mLoaded) {
        sound.LoadSound(mId);
        mLoaded = true;
    }
    if (play)
        sound.PlaySoundAt(mId, position);
}

bool SpawnerSound::Read(std::istream& file) {
    return ReadSoundSpec(file, mId);
}

int OneTickSpawner::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgTick:
        // Act comes before the removal because it still needs the spawner's position, class names
        // and sound.
        Act();
        GameThing::HandleMessage(MsgRemoveSelf, 0, 0);
        break;
    case MsgRead:
        if (!arg1)
            return 0;
        // GameThing's fields lead the record, so the spawner's part is read only once they have
        // succeeded. Returning here keeps the message from the shared call at the end, which would
        // read the base part a second time.
        return GameThing::HandleMessage(id, arg1, arg2) &&
                       ReadSpawnerPart(*reinterpret_cast<std::istream*>(arg1))
                   ? 1
                   : 0;
    default:
        break;
    }
    return GameThing::HandleMessage(id, arg1, arg2);
}

ObjectLauncher::ObjectLauncher() {
    mTypeBits2 |= type_bits::kObjectLauncher;
}

ObjectLauncher::ObjectLauncher(const ObjectLauncher& other)
    : OneTickSpawner(other), mClassA(other.mClassA), mClassB(other.mClassB), mCountA(other.mCountA),
      mCountB(other.mCountB), mLaunchSound(other.mLaunchSound) {
    mTypeBits2 |= type_bits::kObjectLauncher;
}

int ObjectLauncher::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            buffer->WriteText(mClassA);
            buffer->WriteText(mClassB);
            buffer->WriteU16(uint16_t(mCountA));
            buffer->WriteU16(uint16_t(mCountB));
        }
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            uint16_t a = 0, b = 0;
            // The names must be read before the room check, which covers the two 2-byte counts
            // behind them. On failure the counts keep their old values, though the names may
            // already have changed.
            if (!buffer->ReadText(mClassA) || !buffer->ReadText(mClassB) ||
                !CheckRecordRoom(*buffer, 4, "ObjectLauncher state", s.mId))
                return 0;
            buffer->ReadU16(a);
            buffer->ReadU16(b);
            mCountA = a, mCountB = b;
        }
        break;
    default:
        break;
    }
    return OneTickSpawner::HandleMessage(id, arg1, arg2);
}

void ObjectLauncher::Launch() {
    WorldGame& game = GetWorldGame();
    const std::pair<const String*, int32_t> batches[] = {{&mClassA, mCountA}, {&mClassB, mCountB}};
    for (auto [name, count] : batches) {
        // A name without a template skips its own batch; the other one still runs.
        const GameThing* launched = FindNamedTemplate(*name, "ObjectLauncher");
        for (int32_t i = 0; launched && i < count; ++i) {
            // The objects belong to the fixed army kArmy, not to the launcher's player. A failed
            // spawn still uses up one of the count: 5 with one failure leaves 4.
            GameThing* object = game.SpawnObjectForArmy(*launched, kArmy, s.mPosition);
            if (!object)
                continue;
            if (object->ObjectTypeBits & type_bits::kMover) {
                auto* mover = static_cast<Mover*>(object);
                mover->SetPosition(s.mPosition);
                // Drawn one by one into locals to fix their order; as constructor arguments they
                // could be evaluated in any order, and the same rolls could land on different
                // axes.
                const float u1 = Random::Unit(), u2 = Random::Unit(), u3 = Random::Unit();
                // Sideways speeds run from -25 to 25 and the upward one from 0 to 50: rolls of 0.5
                // give 0, 0 and 25.
                mover->SetVelocity(Vector3(kThrowSpread * u1 - kThrowSpread / 2,
                                           kThrowSpread * u2 - kThrowSpread / 2,
                                           kThrowSpread * u3));
                mover->BeginFreeFall();
            }
            game.BroadcastObjectCreated(*object);
        }
    }
    // Plays on about one launch in three. The draw is taken even when there is no sound, since the
    // argument is evaluated before Use looks at the id.
    mLaunchSound.Use(s.mPosition, Random::Next() % 3 == 0);
}

int ObjectLauncher::ReadSpawnerPart(std::istream& file) {
    if (!ReadClassName(file, mClassA) || !ReadClassName(file, mClassB) || !ReadI32(file, mCountA) ||
        !ReadI32(file, mCountB) || !mLaunchSound.Read(file))
        return 0;
    mCountA = BoundedCount(mCountA, s.mId);
    mCountB = BoundedCount(mCountB, s.mId);
    return 1;
}

RandomThing::RandomThing() {
    mTypeBits2 |= type_bits::kRandomThing;
}

RandomThing::RandomThing(const RandomThing& other)
    : OneTickSpawner(other), mClassA(other.mClassA), mClassB(other.mClassB), mClassC(other.mClassC),
      mChanceA(other.mChanceA), mChanceB(other.mChanceB), mChanceC(other.mChanceC),
      mSpawnSound(other.mSpawnSound) {
    mTypeBits2 |= type_bits::kRandomThing;
}

int RandomThing::HandleMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case MsgWriteNetworkState:
    case MsgWriteState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            for (const String* name : {&mClassA, &mClassB, &mClassC})
                buffer->WriteText(*name);
            for (float chance : {mChanceA, mChanceB, mChanceC})
                buffer->WriteF32(chance);
        }
        break;
    case MsgReadNetworkState:
    case MsgReadState:
        if (auto* buffer = reinterpret_cast<Buffer*>(arg1)) {
            for (String* name : {&mClassA, &mClassB, &mClassC})
                if (!buffer->ReadText(*name))
                    return 0;
            // Room for the three 4-byte chances is checked once here, so the reads below need no
            // check of their own.
            if (!CheckRecordRoom(*buffer, 12, "RandomThing state", s.mId))
                return 0;
            for (float* chance : {&mChanceA, &mChanceB, &mChanceC})
                buffer->ReadF32(*chance);
        }
        break;
    default:
        break;
    }
    return OneTickSpawner::HandleMessage(id, arg1, arg2);
}

// Lays the chances end to end and finds the stretch r falls in. With 0.5, 0.3 and 0.1, a roll of
// 0.6 gives the second class, 0.85 the third and 0.95 nothing; a roll exactly on a boundary goes
// to the next stretch.
const String* RandomThing::Choose(float r) const {
    if (r < mChanceA)
        return &mClassA;
    if (r < mChanceA + mChanceB)
        return &mClassB;
    if (r < mChanceA + mChanceB + mChanceC)
        return &mClassC;
    return nullptr;
}

GameThing* RandomThing::Roll() {
    const float r = Random::Unit();
    gDebugger << "death roll = " << r << '\n' << std::flush;
    gDebugger.Flush();
    const String* chosen = Choose(r);
    if (!chosen)
        return nullptr;
    const GameThing* made = FindNamedTemplate(*chosen, "RandomThing");
    gDebugger << "making a " << chosen->GetText() << '\n' << std::flush;
    gDebugger.Flush();
    // The name has been logged by now, found or not. The sound waits for a template, but plays
    // before the spawn is known to succeed.
    if (!made)
        return nullptr;
    mSpawnSound.Use(s.mPosition, true);
    WorldGame& game = GetWorldGame();
    // Unlike the launcher's objects, this one goes to the spawner's own player.
    GameThing* object = game.SpawnObjectForArmy(*made, s.mPlayerId, s.mPosition);
    if (object)
        game.BroadcastObjectCreated(*object);
    return object;
}

int RandomThing::ReadSpawnerPart(std::istream& file) {
    for (String* name : {&mClassA, &mClassB, &mClassC})
        if (!ReadClassName(file, *name))
            return 0;
    for (float* chance : {&mChanceA, &mChanceB, &mChanceC})
        if (!ReadRecordF32(file, *chance))
            return 0;
    return mSpawnSound.Read(file) ? 1 : 0;
}
