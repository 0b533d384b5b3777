// The script's 48 actions: how a rule acts on the game and asks it questions.

#include "foundation/Debugger.h"
#include "foundation/String.h"
#include "server/Order.h"
#include "server/ScenarioScript.h"
#include "server/ScriptGame.h"
#include "server/ScriptItems.h"
#include "world/GameThing.h"
#include "world/KeyPoint.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// DeclareResult does nothing under any other victory condition.
constexpr int32_t kScriptedVictory = 2;
constexpr uint32_t kAllianceAllied = 6;
constexpr uint32_t kAllianceHostile = 1;
constexpr uint32_t kAllianceFull = 14;
// 999 characters, the longest end title action 7 keeps.
constexpr size_t kMaxTitle = ScenarioScript::kEndTitleSize - 1;

// Guards player numbers that come from a script, 0 to 7. DeclareResult has a tighter limit of its
// own, kResultPlayers.
bool IsPlayer(int32_t player) {
    return player >= 0 && player < 8;
}

// True if the object has at least one of the bits, not necessarily all of them.
bool HasBits(const GameThing& object, uint32_t bits) {
    return (object.ObjectTypeBits & bits) != 0;
}

// An object that is in the game and not on its way out.
GameThing* FindLive(ObjectDatabase& objects, int32_t id) {
    GameThing* object = objects.Find(id);
    return object && object->s.mbActive ? object : nullptr;
}

// A negative cloak time means not cloaked, while exactly 0 still counts as cloaked. Objects that
// are no VObject are never cloaked.
bool IsCloaked(const GameThing& object) {
    const auto* visible = dynamic_cast<const VObject*>(&object);
    return visible && visible->mCloakTime >= 0.0f;
}

// The creatures standing in a rectangle or circle area, by whose they are and whether cloaked
// ones count.
int32_t CountInArea(ObjectDatabase& objects, const GameThing& area, int32_t army, bool own) {
    // The type bit and the class both have to match; an object that is neither kind of area counts
    // 0.
    const auto* rect =
        HasBits(area, type_bits::kKeyRect) ? dynamic_cast<const KeyRect*>(&area) : nullptr;
    const auto* circle =
        HasBits(area, type_bits::kKeyRadius) ? dynamic_cast<const KeyRadius*>(&area) : nullptr;
    if (!rect && !circle)
        return 0;
    const Vector3& at = area.s.mPosition;
    float x1 = at.x, y1 = at.y, x2 = at.x, y2 = at.y;
    if (rect) {
        // The position and the stored corner are opposite corners in either order, so they are
        // sorted first: position x 40 and corner x 10 give the span 10 to 40.
        x1 = std::min(at.x, rect->mCornerX), x2 = std::max(at.x, rect->mCornerX);
        y1 = std::min(at.y, rect->mCornerY), y2 = std::max(at.y, rect->mCornerY);
    }
    int32_t count = 0;
    for (GameThing* creature : objects.GetCreatures()) {
        if (!creature->s.mbActive || !HasBits(*creature, type_bits::kCreature))
            continue;
        // With own set, the army's creatures count, cloaked or not. Without it, those of every
        // other player count, except cloaked ones, so a script can't detect them.
        if ((creature->s.mPlayerId == army) != own || (!own && IsCloaked(*creature)))
            continue;
        const Vector3& p = creature->s.mPosition;
        // Creatures exactly on the edge count as inside for both shapes. Height is ignored.
        const bool inside = rect ? p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2
                                 : std::hypot(p.x - at.x, p.y - at.y) <= circle->mRadius;
        count += inside ? 1 : 0;
    }
    return count;
}

// The points of a route object: a rectangle's corners (closed), a path's points, or the place.
Order RouteOrder(const GameThing& route) {
    Order order;
    order.mKind = 10;
    const Vector3& at = route.s.mPosition;
    if (const auto* rect = dynamic_cast<const KeyRect*>(&route);
        rect && HasBits(route, type_bits::kKeyRect)) {
        // The corners go round the edge, not across it: position (10, 20) and corner (30, 50) give
        // (10, 20), (10, 50), (30, 50), (30, 20). The flag marks the route as closed.
        order.mPoints = {Vector3(at.x, at.y, 0.0f), Vector3(at.x, rect->mCornerY, 0.0f),
                         Vector3(rect->mCornerX, rect->mCornerY, 0.0f),
                         Vector3(rect->mCornerX, at.y, 0.0f)};
        order.mFlag = 1;
        return order;
    }
    // Any other object starts the route at its own place, so a plain object gives a route of one
    // point.
    order.mPoints.push_back(Vector3(at.x, at.y, 0.0f));
    if (const auto* path = dynamic_cast<const KeyPath*>(&route);
        path && HasBits(route, type_bits::kKeyPath)) {
        for (const KeyPath::Point& point : path->mPathPoints) {
            // A negative x ends the path's list, and points after it are not read.
            if (point.x < 0.0f)
                break;
            order.mPoints.push_back(Vector3(point.x, point.y, 0.0f));
        }
    }
    return order;
}

} // namespace

// Takes the action's arguments off the value stack, runs it and pushes its result. Both checks
// come before the first pop, so a failing call leaves the stack as it was for Fail.
void ScenarioScript::ExecuteAction(int32_t action) {
    const int count = script_action::ArgumentCount(action);
    if (count < 0) {
        Fail("an action number out of range");
        return;
    }
    if (mStack.size() < size_t(count)) {
        Fail("the value stack holds too few arguments for an action");
        return;
    }
    ScriptValue arguments[3];
    // The last argument is on top of the stack, so the array is filled from the back: values
    // pushed as A, B, C become arguments 0, 1 and 2.
    for (int i = count - 1; i >= 0; --i) {
        arguments[i] = std::move(mStack.back());
        mStack.pop_back();
    }
    ScriptValue result = RunAction(action, arguments);
    // An action with no result pushes nothing, so the rule must not expect a value from it.
    if (result.mType != uint32_t(ScriptType::None))
        mStack.push_back(std::move(result));
}

// Gives a player a win or loss, once each, and just under the scripted victory condition. A win
// ends the game and stops the script. A loss stops it only in a game that isn't networked; in a
// networked one the rules run on for the remaining players.
void ScenarioScript::DeclareResult(int32_t player, bool win) {
    if (mGame->GetVictoryCondition() != kScriptedVictory || player < 0 ||
        player >= kResultPlayers || mResultDeclared[size_t(player)])
        return;
    mResultDeclared[size_t(player)] = true;
    const bool networked = mGame->IsNetworked();
    if (win) {
        // The text is set before the game ends. A networked win gets an empty text, not the
        // script's title.
        mGame->SetResultText(networked ? std::string() : mEndTitle);
        mGame->EndGame(player);
        mEnabled = false;
        return;
    }
    if (!networked)
        mGame->SetResultText(mEndTitle);
    mGame->EliminatePlayer(player);
    if (!networked)
        mEnabled = false;
}

// The death event is queued first, while the object's id and owner can still be read. The rule
// runs later from the queue, when the object has already been removed, so it has just those two
// values to go by.
void ScenarioScript::QueueDeathAndRemove(GameThing& object) {
    const int32_t rule = object.GetTriggerId(script_event::kDeath);
    if (rule != -1)
        QueueEvent(rule, script_event::kDeath, object.s.mId, object.s.mPlayerId);
    mGame->RemoveObject(object.s.mId);
}

// Arguments are read by position without checking their types. Bad ids, players or names give a
// default result or do nothing; they don't fail the rule.
ScriptValue ScenarioScript::RunAction(int32_t action, ScriptValue* args) {
    if (!mGame) {
        gDebugger << "*** script action " << action << " before the script was attached" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return {};
    }
    ObjectDatabase& objects = mGame->GetObjects();
    // Actions 28 and 29 name a player first and the area second; the rest that use this object
    // have its id first. For an action such as 3, whose first argument is a duration, the lookup
    // is made but its result goes unused.
    GameThing* first = action == 28 || action == 29 ? FindLive(objects, args[1].mInt)
                                                    : FindLive(objects, args[0].mInt);
    // Orders: a creature's through its controller, a building's through its own.
    auto order = [&](uint32_t unitBits, Order o) {
        if (first && HasBits(*first, unitBits))
            mGame->SetOrder(*first, o);
        return ScriptValue{};
    };
    // Sends a creature to where the target object stands now. The position is copied into the
    // order, so the point doesn't follow if the target moves later. Without a live target no order
    // is given.
    auto orderAt = [&](int32_t kind, int32_t targetId, int32_t target) {
        GameThing* at = FindLive(objects, targetId);
        if (!at)
            return ScriptValue{};
        Order o;
        o.mKind = kind;
        o.mTargetId = target;
        o.mPoint = at->s.mPosition;
        return order(type_bits::kCreature, o);
    };
    auto plain = [&](int32_t kind, int32_t target) {
        Order o;
        o.mKind = kind;
        o.mTargetId = target;
        return o;
    };
    // The amounts start at zero, which is what a player number out of range gets back.
    auto anima = [&](int kind) {
        float amounts[3] = {0.0f, 0.0f, 0.0f};
        if (IsPlayer(args[0].mInt))
            mGame->GetPlayerAnima(args[0].mInt, amounts);
        return ScriptValue::Float(amounts[kind]);
    };
    // Makes a single call with the players in the order given, and none if either number is out of
    // range.
    auto alliance = [&](uint32_t flags) {
        if (IsPlayer(args[0].mInt) && IsPlayer(args[1].mInt))
            mGame->SetAlliance(args[0].mInt, args[1].mInt, flags);
        return ScriptValue{};
    };
    // Shares one type check between actions 46 and 47, which differ just in the setter they pass.
    auto visible = [&](void (VObject::*set)(float)) {
        auto* object =
            first && HasBits(*first, type_bits::kVObject) ? dynamic_cast<VObject*>(first) : nullptr;
        if (object)
            (object->*set)(args[1].mFloat);
        return ScriptValue{};
    };

    switch (action) {
    // Spawns the named template for a player at the place of a live object. Every failure returns
    // 0, so a script can test the id it gets.
    case 0: {
        GameThing* place = FindLive(objects, args[2].mInt);
        const String className(args[0].mText.c_str());
        if (!place || !IsPlayer(args[1].mInt) || !objects.FindTemplate(className))
            return ScriptValue::Integer(0);
        GameThing* spawned = mGame->Spawn(args[1].mInt, className, place->s.mPosition);
        return ScriptValue::Integer(spawned ? spawned->s.mId : 0);
    }
    case 1:
    case 2:
        DeclareResult(args[0].mInt, action == 1);
        return {};
    case 3: {
        ScriptTimer timer;
        // Counts up from -1, so the first timer after a reset has the id 0.
        timer.mId = uint32_t(++mLastTimerId);
        timer.mDurationMs = args[0].mInt;
        // Milliseconds become a time on the script's clock: at clock 12.5, a 1500 ms timer is due
        // at 14.0.
        timer.mDue = float(double(mClock) + double(args[0].mInt) / 1000.0);
        // Inserting before the first timer that is due later keeps the list sorted, as Process
        // needs. Timers due at the same moment stay in the order they were made.
        auto later = std::find_if(mTimers.begin(), mTimers.end(),
                                  [&](const ScriptTimer& t) { return t.mDue > timer.mDue; });
        mTimers.insert(later, timer);
        return ScriptValue::Integer(int32_t(timer.mId));
    }
    case 4: {
        // Cancels a timer that is still waiting. One that already fell due has left this list, so
        // its queued event still runs; an unknown id does nothing.
        auto found = std::find_if(mTimers.begin(), mTimers.end(), [&](const ScriptTimer& t) {
            return t.mId == uint32_t(args[0].mInt);
        });
        if (found != mTimers.end())
            mTimers.erase(found);
        return {};
    }
    case 5:
        return ScriptValue::Integer(first ? 1 : 0);
    case 6:
        if (first)
            QueueDeathAndRemove(*first);
        return {};
    case 7:
        // Just the end title is cut to length; the chat gets the whole text.
        mEndTitle = args[0].mText.substr(0, kMaxTitle);
        mGame->SendChatText(args[0].mText);
        return {};
    case 8:
        return {};
    case 9: {
        // The template's name is turned into its index here, since an order carries a number. An
        // unknown name gives no order; action 13 does the same.
        const int32_t index = objects.FindTemplateIndex(String(args[1].mText.c_str()));
        return index < 0 ? ScriptValue{} : order(type_bits::kBuilding, plain(3, index));
    }
    case 10:
        return order(type_bits::kBuilding, plain(12, 0));
    case 11:
        return order(type_bits::kCreature, plain(1, args[1].mInt));
    case 12:
        return orderAt(2, args[1].mInt, 0);
    case 13: {
        const int32_t index = objects.FindTemplateIndex(String(args[1].mText.c_str()));
        return index < 0 ? ScriptValue{} : orderAt(3, args[2].mInt, index);
    }
    case 14:
        return orderAt(6, args[1].mInt, 0);
    case 15:
        return order(type_bits::kCreature, plain(7, args[1].mInt));
    case 16:
        return order(type_bits::kCreature, plain(8, args[1].mInt));
    case 17:
        return orderAt(9, args[1].mInt, 0);
    case 18: {
        GameThing* route = FindLive(objects, args[1].mInt);
        // The route's points are copied into the order now, so removing the route object later
        // doesn't change them.
        return route ? order(type_bits::kCreature, RouteOrder(*route)) : ScriptValue{};
    }
    case 19:
        return order(type_bits::kCreature, plain(11, 0));
    case 20:
        return order(type_bits::kCreature, plain(12, 0));
    case 21:
    case 22:
    case 23:
        // Maps actions 21, 22 and 23 to the amounts 0, 1 and 2.
        return anima(action - 21);
    case 24:
        return ScriptValue::Text(first ? first->mName.GetText() : "");
    case 25:
        // -1 stands for no object, because 0 is a valid player.
        return ScriptValue::Integer(first ? first->s.mPlayerId : -1);
    case 26:
        return ScriptValue::Float(first ? first->s.mPosition.x : -1.0f);
    case 27:
        // Scripts count y from the opposite edge of the world: with a size of 256, an object at 56
        // is reported at 200.
        return ScriptValue::Float(first ? mGame->GetWorldSizeY() - first->s.mPosition.y : -1.0f);
    case 28:
    case 29:
        // Action 29 counts the player's own creatures, 28 those of the others.
        return ScriptValue::Integer(first ? CountInArea(objects, *first, args[0].mInt, action == 29)
                                          : 0);
    case 30:
        return ScriptValue::Text(args[0].mText + args[1].mText);
    case 31:
        return ScriptValue::Text(std::to_string(args[0].mInt));
    case 32: {
        // The format gives six decimals, so 1.5 becomes 1.500000. The longest float needs 47
        // characters and the terminator, which fits.
        char text[64];
        std::snprintf(text, sizeof(text), "%f", double(args[0].mFloat));
        return ScriptValue::Text(text);
    }
    case 33:
        return ScriptValue::Text(mGame->GetString(args[0].mText));
    case 34:
        if (IsPlayer(args[1].mInt))
            mGame->ChangeObjectOwner(args[0].mInt, args[1].mInt);
        return {};
    case 35:
        if (first && HasBits(*first, type_bits::kHiveBld))
            mGame->UpgradeHive(*first);
        return {};
    case 36:
        return alliance(kAllianceAllied);
    case 37:
    case 39:
        return alliance(kAllianceHostile);
    case 38:
        return alliance(kAllianceFull);
    case 40:
        // Keys start at 1 after a reset and are not reused when a text is erased, so an old key
        // can't hit a newer text.
        mTexts[++mLastTextKey] = args[0].mText;
        mTextsChanged = true;
        return ScriptValue::Integer(mLastTextKey);
    case 41:
        mTexts.erase(args[0].mInt);
        // Set even when the key was unknown; the cost is one needless refresh.
        mTextsChanged = true;
        return {};
    case 42:
        // The tests run left to right, so the drawers are counted just for a live fountain and a
        // valid player.
        return ScriptValue::Integer(first && HasBits(*first, type_bits::kFountain) &&
                                            IsPlayer(args[1].mInt) &&
                                            mGame->CountFountainDrawers(*first, args[1].mInt) > 0
                                        ? 1
                                        : 0);
    case 43:
        return ScriptValue::Integer(IsPlayer(args[0].mInt) && mGame->IsPlayerPresent(args[0].mInt)
                                        ? mGame->GetPlayerObjectCount(args[0].mInt)
                                        : 0);
    case 44:
        return ScriptValue::Float(float(args[0].mInt));
    case 45: {
        // Truncated toward zero; what has no 32-bit integer is held at the nearest end.
        const float value = args[0].mFloat;
        if (std::isnan(value))
            return ScriptValue::Integer(0);
        // Done in double because a float can't hold 2147483647 and would round it up to
        // 2147483648, out of range for the cast. So 3000000000 gives 2147483647 and -2.7 gives -2.
        // NaN is handled first, as clamping doesn't change it.
        const double clamped = std::clamp(double(value), -2147483648.0, 2147483647.0);
        return ScriptValue::Integer(int32_t(clamped));
    }
    case 46:
        return visible(&VObject::SetInvulnerableTime);
    case 47:
        return visible(&VObject::SetCloakTime);
    default:
        return {};
    }
}
