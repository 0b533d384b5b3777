// Console commands that write diagnostic dumps to the log, and the console's test sound.
#include "app/Application.h"
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsoleSupport.h"
#include "foundation/Debugger.h"
#include "models/DynamicModel.h"
#include "server/ServerFront.h"
#include "sound/SoundManager.h"
#include "terrain/TerrainEngine.h"
#include "units/Creature.h"
#include "world/CollisionDetector.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <vector>

namespace console {

namespace {

// The sound "Sound" last started, and the object it was attached to.
uint16_t gConsoleSoundId = 0;
// Zero when nothing was selected at the time; the next Sound command then skips the stop and just
// unloads.
int32_t gConsoleSoundObject = 0;

void LogRecord() {
    gDebugger << std::flush;
    gDebugger.Flush();
}

// Passability is asked twice at the plant's own position and radius, with the last flag off and
// on. Failing either one is enough to count as misplaced.
bool IsMisplaced(const TerrainEngine& terrain, const GameThing& plant) {
    const float radius = plant.GetCollisionRadius();
    return !terrain.IsPassable(plant.s.mPosition, radius, false) ||
           !terrain.IsPassable(plant.s.mPosition, radius, true);
}

} // namespace

bool DumpObjects() {
    ObjectDatabase* objects = GetObjects();
    if (RefusedWhenNetworked() || !objects)
        return false;
    objects->DumpObjects();
    return true;
}

// Needs a selected object as the centre and a radius as the argument. The radius limits the two
// counts but not the list after them, which gives the distance of every active object in the
// database.
bool FindObjects() {
    const GameThing* selected = SelectedObject();
    ObjectDatabase* objects = GetObjects();
    float radius = 0.0f;
    if (RefusedWhenNetworked() || !selected || !objects || !NextFloat(radius))
        return false;
    gDebugger << ">>>> FindObjects( " << radius << " )" << '\n';
    LogRecord();
    std::vector<GameThing*> creatures, buildings;
    CollisionDetector& detector = objects->GetCollisionDetector();
    detector.FindObjectsInRadius(creatures, selected->s.mPosition, radius, false);
    detector.FindBuildingsInRadius(buildings, selected->s.mPosition, radius);
    gDebugger << "Found " << creatures.size() << " creatures " << '\n';
    LogRecord();
    gDebugger << "Found " << buildings.size() << " buildings" << '\n';
    LogRecord();
    const auto logDistance = [&](int32_t id, const Vector3& position) {
        gDebugger << "VObject( " << id << " ): " << Distance(position, selected->s.mPosition)
                  << " meters" << '\n';
        // Each distance is flushed as its own record, so a large world makes this command slow.
        LogRecord();
    };
    for (const GameThing* object : objects->GetAllObjects())
        if (object->s.mbActive)
            logDistance(object->s.mId, object->s.mPosition);
    return true;
}

bool BadPlant() {
    ObjectDatabase* objects = GetObjects();
    const TerrainEngine* terrain = GetTerrain();
    if (RefusedWhenNetworked() || !objects || !terrain)
        return false;
    int total = 0;
    // Ids are kept rather than pointers, so the removal loop does not depend on objects that an
    // earlier removal may have destroyed.
    std::vector<int32_t> bad;
    for (const GameThing* object : objects->GetAllObjects()) {
        // Inactive objects and those without the foliage bit are left out of the total too, so the
        // closing line compares bad plants with active plants, as in "3 plants out of 40 were
        // naughty."
        if (!object->s.mbActive || !(object->ObjectTypeBits & type_bits::kFoliage))
            continue;
        ++total;
        if (IsMisplaced(*terrain, *object)) {
            bad.push_back(object->s.mId);
            // Not flushed here: these lines go out with the LogRecord call that follows the
            // summary.
            gDebugger << "BAD PLANT: " << object->s.mId << '\n';
        }
    }
    // Removed after the walk: a removal may change the list being walked.
    for (int32_t id : bad)
        RemoveObject(GetLocalPlayer(), id);
    gDebugger << bad.size() << " plants out of " << total << " were naughty." << '\n';
    LogRecord();
    return true;
}

bool Fatboy() {
    if (RefusedWhenNetworked())
        return false;
    // sizeof gives the fixed size of the class itself; memory that an object allocates for its
    // members is not in the figure.
    gDebugger << "Creature: " << sizeof(Creature) << '\n';
    gDebugger << "DynamicModel: " << sizeof(DynamicModel) << '\n';
    LogRecord();
    return true;
}

bool Sound() {
    SoundManager* sound = gApplication.mSound;
    const char* name = NextConsoleWord();
    if (RefusedWhenNetworked() || !sound || !name)
        return false;
    // The previous sound must be stopped and unloaded before its id is overwritten below, as
    // nothing else here remembers it. It is stopped on the object it was started on, even if the
    // selection has changed since.
    if (gConsoleSoundId != 0) {
        if (gConsoleSoundObject != 0)
            sound->StopObjectSound(gConsoleSoundId, uint32_t(gConsoleSoundObject));
        sound->UnloadSound(gConsoleSoundId);
    }
    gConsoleSoundId = sound->RegisterSound(name);
    gConsoleSoundObject = FirstSelectedId();
    // An id of zero means that registration gave nothing to play. It is kept, so the next call
    // finds nothing to clean up.
    if (gConsoleSoundId != 0) {
        sound->LoadSound(gConsoleSoundId);
        sound->PlayObjectSound(gConsoleSoundId, uint32_t(gConsoleSoundObject));
    }
    // The command's result says nothing of whether the sound plays.
    return false;
}

} // namespace console
