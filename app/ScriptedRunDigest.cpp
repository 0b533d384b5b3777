/*
 * Builds the text of a run's digest from the live application state, and answers the questions a
 * script's waits ask about anima and object counts. DescribeRun puts the header, chat and network
 * lines first and goes on to the world only while an object database exists; WriteDigest sends
 * that text to a temporary file and renames it over the digest. Nothing is cached here: each call
 * reads the globals as they stand at that moment, so a digest is a snapshot. LocalAnima and
 * CountObjects read player data directly, without building any text.
 */
#include "app/ScriptedRunDigest.h"

#include "ai/Task.h"
#include "ai/UnitAI.h"
#include "app/Application.h"
#include "app/ScriptedRunNetwork.h"
#include "foundation/Debugger.h"
#include "server/ObjectDigest.h"
#include "server/ServerFront.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/MessageList.h"
#include "ui/Spectre.h"
#include "units/Creature.h"
#include "world/ObjectDatabase.h"
#include "world/Rune.h"
#include "world/VObject.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// What runes and rune effects leave behind: each creature's level and doses, each rune's
// charges and store.
void DescribeRuneState(const ObjectDatabase& objects, std::ostream& text) {
    for (const GameThing* object : objects.GetAllObjects()) {
        // The two casts are tried in turn, so an object adds at most one line here, and one that
        // is neither kind adds none.
        if (const auto* creature = dynamic_cast<const Creature*>(object))
            text << "creature " << creature->s.mId << " level " << creature->p.mLevel << " doses "
                 << creature->sv.mRuneDoses << '\n';
        else if (const auto* rune = dynamic_cast<const Rune*>(object))
            text << "rune " << rune->s.mId << " charges " << rune->mCharges << " store "
                 << rune->mStoreId << '\n';
    }
}

// Every chat and status line the game showed, oldest first.
void DescribeChat(std::ostream& text) {
    GameIntf* intf = gApplication.mGameIntf;
    const MessageList* messages = intf ? intf->GetMessageList() : nullptr;
    // The null test comes before Count in the condition, so without an interface or a message list
    // the loop ends at once and no chat line is written.
    for (uint32_t i = 0; messages && i < messages->Count(); ++i) {
        int32_t colour = 0;
        const char* line = messages->Get(i, colour);
        // A null text becomes an empty chat line, because streaming a null character pointer is
        // undefined.
        text << "chat " << (line ? line : "") << '\n';
    }
}

// The clock, the time of day, every player's anima and the camera.
void DescribeCounters(std::ostream& text) {
    const Application& app = gApplication;
    text << "time " << app.mGameTime << '\n';
    const DayNightCycle* day = app.mTerrain ? app.mTerrain->GetDayNight() : nullptr;
    if (day) {
        char line[32];
        // Formatting into a buffer leaves the stream's own precision alone; a time of 0.5 gives
        // "day 0.500".
        std::snprintf(line, sizeof line, "day %.3f\n", day->GetTime());
        text << line;
    }
    for (int32_t player = 1; player <= 4; ++player) {
        // A player is left out only when both are missing: one with no hive but a single object
        // left still gets a line.
        if (!GetPlayerHive(player) && GetPlayerObjectCount(player) == 0)
            continue;
        float a[3] = {};
        GetPlayerAnima(player, &a[0], &a[1], &a[2]);
        // Amounts are rounded to the nearest whole number, halves away from zero, so 12.5 is
        // written as 13.
        text << "anima " << player << ' ' << std::lround(a[0]) << ' ' << std::lround(a[1]) << ' '
             << std::lround(a[2]) << '\n';
    }
    if (const Spectre* eye = app.mLocalSpectre) {
        const Vector3& at = eye->s.mPosition;
        const Vector3 look = eye->GetViewDirection();
        char line[160];
        // The followed id is read only while the camera follows something; otherwise the line ends
        // in 0.
        std::snprintf(line, sizeof line, "camera %.0f %.0f %.0f %.2f %.2f %.2f following %d\n",
                      at.x, at.y, at.z, look.x, look.y, look.z,
                      eye->IsFollowing() ? eye->mFollowedId : 0);
        text << line;
    }
    if (const GameIntf* intf = app.mGameIntf) {
        text << "selected";
        for (int32_t id : intf->mSelection)
            text << ' ' << id;
        text << '\n';
    }
}

// Each visible object's class, health, selection group and first task.
void DescribeUnits(const ObjectDatabase& objects, std::ostream& text) {
    for (GameThing* object : objects.GetAllObjects()) {
        const auto* visible = dynamic_cast<const VObject*>(object);
        if (!visible || object->s.mPlayerId <= 0)
            continue;
        text << "unit " << object->s.mId << ' ' << object->s.mPlayerId << ' '
             << object->mName.GetText() << " health " << visible->vs.mCurHitPoints << '/'
             << visible->vs.mTotalHitPoints << " group " << int(visible->mGroupNumber);
        // Each step passes a null on to the next, so an object that is no ServerUnit, has no
        // UnitAI or has no current task ends up with "none".
        auto* unit = dynamic_cast<ServerUnit*>(object);
        const auto* ai = unit ? dynamic_cast<const UnitAI*>(unit->GetAI()) : nullptr;
        const Task* task = ai ? ai->GetCurrentTask() : nullptr;
        text << " task " << (task ? task->GetName() : "none") << '\n';
    }
}

} // namespace

std::string DescribeRun(int32_t screen) {
    const Application& app = gApplication;
    std::ostringstream text;
    text << "screen " << screen << '\n'
         << "player " << GetLocalPlayer() << '\n'
         << "networked " << (IsNetworked() ? 1 : 0) << '\n'
         << "state " << GetGameState() << '\n'
         << "error " << app.mLastError.GetText() << '\n';
    DescribeChat(text);
    DescribeNetworkGame(text);
    // Everything below needs the object database; without one the digest ends after the network
    // lines.
    if (app.mObjects) {
        DescribeCounters(text);
        text << DescribeObjects(*app.mObjects);
        DescribeRuneState(*app.mObjects, text);
        DescribeUnits(*app.mObjects, text);
    }
    return text.str();
}

bool WriteDigest(const std::string& digestFile, int32_t screen) {
    // A reader never sees half a digest.
    const std::string temporary = digestFile + ".tmp";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // closed before the rename touches it.
    std::ofstream(temporary) << DescribeRun(screen);
    if (std::rename(temporary.c_str(), digestFile.c_str()) != 0) {
        LogPieces("Scripted run: cannot write ", digestFile);
        return false;
    }
    return true;
}

float LocalAnima(int32_t kind) {
    float a[3] = {};
    GetPlayerAnima(GetLocalPlayer(), &a[0], &a[1], &a[2]);
    // The range is tested before the array is indexed, so a kind of -1 or 3 gives 0.
    return kind >= 0 && kind < 3 ? a[kind] : 0.0f;
}

int32_t CountObjects(int32_t player, const std::string& name) {
    const std::list<GameThing*>* objects = GetPlayerObjects(player);
    int32_t count = 0;
    // The conditional makes a temporary list, a copy of the player's or an empty one for null,
    // which lives until the loop ends. An object whose instance and class names both match still
    // counts once, since the "or" adds a single true.
    for (const GameThing* object : objects ? *objects : std::list<GameThing*>{})
        count += name == object->mName.GetText() || name == object->mParentName.GetText();
    return count;
}
