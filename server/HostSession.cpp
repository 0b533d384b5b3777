/*
 * Takes the game messages that clients send to the host, ties each to the player record of its
 * connection, checks what that player may do, and only then changes the world, the lobby or the
 * chat. HandleMessage is the way in and sorts by id range into set-up, request and world handlers;
 * answers leave through the glue. A client joins, reports that it has loaded, is caught up with
 * the objects, and then reports ready. The record's mWaitedFor flag and the mCaughtUp set hold
 * that order together, and AllPlayersReady reads the flag. Leaving undoes the same state in
 * PlayerDropped.
 */
#include "server/HostSession.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "foundation/String.h"
#include "platform/Ticks.h"
#include "server/NetTexts.h"
#include "server/Order.h"
#include "server/RealServer.h"
#include "world/GameThing.h"
#include "world/Mover.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The one object message a client may replicate through 77.
constexpr uint32_t kReplicableMessage = 72;
// The event ReleasePlayerObjects sends to each object of a player who goes.
constexpr uint8_t kReleaseEvent = 1;
constexpr const char* kPlaceableHive = "HiveBld1";
// Bounds on a client's actor updates.
constexpr float kHighestActor = 100000.0f;
// Used for an actor without an accepted update yet, in place of the time since the last one.
constexpr float kFirstUpdateSeconds = 1.0f;
// However long an actor was silent, its next step is measured against at most this time.
constexpr float kLongestUpdateGapSeconds = 2.0f;
constexpr float kLatencyMarginSeconds = 0.5f;
// Added to the reach whatever the speed, so that even an actor with top speed 0 may be moved this
// far.
constexpr float kPositionSlack = 32.0f;

void Log(const std::string& line) {
    LogLine(line.c_str());
}

bool HasBits(const GameThing& object, uint32_t bits) {
    return (object.ObjectTypeBits & bits) != 0;
}

} // namespace

// Writes the header by hand, in the field order of gamemsg::ObjectCreated::Visit, so that the
// object can append its state straight to the same buffer. The two layouts must change together.
// An owner who is not a player gives null, because reading drops a message with such an owner; so
// does a state that does not fit.
std::unique_ptr<Buffer> BuildObjectCreated(GameThing& object) {
    const int32_t owner = object.s.mPlayerId;
    if (!IsPlayerNumber(owner)) {
        Log("Object " + std::to_string(object.s.mId) + " has owner " + std::to_string(owner) +
            "; not sent");
        return nullptr;
    }
    auto message = std::make_unique<Buffer>(uint16_t(gamemsg::kMaxSize));
    message->WriteU8(gamemsg::kObjectCreated);
    message->WriteU32(uint32_t(object.s.mId));
    message->WriteText(object.mName);
    message->WriteU32(uint32_t(owner));
    // The buffer travels as a pointer in the first argument. The header must already be written,
    // since the object's state follows it. HasFailed is asked once afterwards and so covers the
    // header as well as the state.
    object.HandleMessage(MsgWriteNetworkState, reinterpret_cast<intptr_t>(message.get()), 0);
    if (message->HasFailed()) {
        Log("Object " + std::to_string(object.s.mId) +
            "'s state does not fit a game message; not sent");
        return nullptr;
    }
    return message;
}

HostSession::HostSession(RealServer& server, NetGlue& glue, HostShell& shell)
    : mServer(server), mGlue(glue), mShell(shell) {}

// Finds the player who holds a connection, or null. Numbers of 0 and below are turned away first:
// PlayerDropped leaves 0 in a record, so a search for 0 would find an empty seat instead of a
// player.
PlayerRecord* HostSession::RecordOf(int32_t connection) {
    if (connection <= 0)
        return nullptr;
    for (int32_t number = 0; number < kPlayerCount; ++number)
        if (PlayerRecord* record = mServer.GetRecord(number); record->mConnectionId == connection)
            return record;
    return nullptr;
}

bool HostSession::HoldsConnection(int32_t connection) const {
    // The cast is there because RecordOf is not const; the search itself changes nothing.
    return const_cast<HostSession*>(this)->RecordOf(connection) != nullptr;
}

// Only logs. The peer is told nothing and keeps its connection, so callers that owe it an answer
// send one themselves.
void HostSession::Refuse(int32_t connection, const std::string& why) {
    Log("Host: " + mGlue.DescribePeer(connection) + " " + why + "; refused");
}

// Accepts null, which the builders return after logging a message they could not make. Callers can
// therefore pass a builder's result on unchecked.
void HostSession::SendTo(int32_t connection, std::unique_ptr<Buffer> message) {
    if (message)
        mGlue.SendToConnection(*message, connection);
}

void HostSession::HandleMessage(Buffer& message, int32_t sender) {
    uint8_t id = 0;
    if (!gamemsg::PeekId(message, id)) {
        Log("Host: an empty game message from connection " + std::to_string(sender) + "; dropped");
        return;
    }
    // Joins and version queries come before the record lookup because their sender need not have a
    // record yet.
    if (id == gamemsg::kJoin)
        return HandleJoin(message, sender);
    if (id == gamemsg::kVersion)
        return SendTo(sender, gamemsg::Build(gamemsg::Version{}));
    PlayerRecord* record = RecordOf(sender);
    if (!record)
        return; // not a player: only joins and version queries count
    switch (gamemsg::RangeOf(id)) {
    case gamemsg::Range::SetUp:
        return HandleSetUp(*record, id, message);
    case gamemsg::Range::Request:
        return HandleRequest(*record, id, message);
    case gamemsg::Range::World:
        return HandleWorld(*record, id, message);
    case gamemsg::Range::None:
        return;
    }
}

// Seats a new client in the first open slot. Outside the lobby the answer is kGameStarted, with no
// free slot it is kFull, and a connection that already has a record is only logged, so one client
// cannot take two slots.
void HostSession::HandleJoin(Buffer& message, int32_t sender) {
    gamemsg::Join join;
    if (!gamemsg::Read(message, join))
        return;
    if (RecordOf(sender))
        return Refuse(sender, "already holds a player record and asked to join again");
    if (!mShell.IsLobbyShown())
        return SendTo(sender, gamemsg::Build(gamemsg::Refused{gamemsg::Refused::kGameStarted}));
    const gamemsg::Settings settings = mShell.GetSettings();
    // Keeps the loop within the valid player numbers: a setting of 4 tries slots 2, 3 and 4, and a
    // setting of 200 stops at kPlayerCount - 1.
    const int32_t armies = std::min<int32_t>(settings.armies, kPlayerCount - 1);
    PlayerRecord* taken = nullptr;
    for (int32_t number = 2; number <= armies && !taken; ++number) {
        PlayerRecord* record = mServer.GetRecord(number);
        // AddPlayer comes last in the condition, so it runs only for a slot that is in use and
        // open. If it fails, the search goes on with the next number.
        if (record->mInUse && record->mOpenSlot &&
            mServer.AddPlayer(number, sender, join.name.c_str()))
            taken = record;
    }
    if (!taken)
        return SendTo(sender, gamemsg::Build(gamemsg::Refused{gamemsg::Refused::kFull}));
    // Without this flag the client's later loaded message would be refused in HandleSetUp, and
    // AllPlayersReady would not wait for it.
    taken->mWaitedFor = 1;
    // A player who left the lobby cleared it; the one who takes the slot is here.
    taken->mPresent = 1;
    // An entry left under this connection number would make HandleSetUp refuse the new player's
    // catch-up.
    mCaughtUp.erase(sender);
    SendPlayerList();
    SendTo(sender,
           gamemsg::Build(gamemsg::PlayerOnly{gamemsg::kPlayerNumber, uint32_t(taken->mNumber)}));
    SendTo(sender, gamemsg::Build(settings));
}

void HostSession::HandleSetUp(PlayerRecord& record, uint8_t id, Buffer& message) {
    switch (id) {
    case gamemsg::kLoaded:
        // One catch-up per join: the player must still be waited for and the connection not yet in
        // mCaughtUp. A repeated request would otherwise send every object again.
        if (!record.mWaitedFor || mCaughtUp.count(record.mConnectionId))
            return Refuse(record.mConnectionId, "asked for a catch-up it is not waiting for");
        return CatchUp(record);
    case gamemsg::kChatSound:
        return mShell.PlaySound("chat.wav");
    case gamemsg::kChat: {
        gamemsg::Chat chat;
        if (gamemsg::Read(message, chat))
            mShell.AddChatLine(chat.text.c_str(), record.mNumber); // always the sender's
        return;
    }
    case gamemsg::kReady:
        // The client has finished its set-up, so AllPlayersReady stops naming it.
        record.mWaitedFor = 0;
        return mServer.NotifyAnimaChanged(record.mNumber);
    case gamemsg::kRename: {
        gamemsg::PlayerName rename;
        if (!gamemsg::Read(message, rename))
            return;
        SetPlayerName(record.mNumber, rename.name.c_str()); // the sender's own record only
        return SendPlayerList();
    }
    case gamemsg::kAcknowledge:
        // Clears the same flag as ready but sends no anima notice. EndNetworkGame sets the flag
        // again for the clients it waits for.
        record.mWaitedFor = 0;
        return;
    default:
        return;
    }
}

// The owner may command whatever is its own. Others need the kAllianceMayCommand flag, looked up
// with the owner first and the player second, and even then buildings stay out of reach.
bool HostSession::MayCommand(int32_t player, const GameThing& object) const {
    const int32_t owner = object.s.mPlayerId;
    return owner == player || (!HasBits(object, type_bits::kBuilding) &&
                               mServer.HasAllianceFlag(owner, player, kAllianceMayCommand));
}

void HostSession::HandleRequest(PlayerRecord& record, uint8_t id, Buffer& message) {
    const int32_t connection = record.mConnectionId;
    switch (id) {
    case gamemsg::kWrapped:
        return Relay(record, message);
    case gamemsg::kQueueOrder:
    case gamemsg::kSetOrder:
    case gamemsg::kCancelOrder:
        return HandleOrder(record, message);
    case gamemsg::kUseRune:
        return HandleRune(record, message);
    case gamemsg::kSpawnRequest:
        return HandleSpawn(record, message);
    case gamemsg::kUpgradeHive: {
        gamemsg::ObjectOnly request;
        if (!gamemsg::Read(message, request))
            return;
        GameThing* hive = mServer.GetObjects()->Find(int32_t(request.object));
        // Asks for strict ownership instead of MayCommand, so an alliance does not help here. The
        // type bit is tested too, because the id may name any kind of object.
        if (!hive || !HasBits(*hive, type_bits::kHiveBld) || hive->s.mPlayerId != record.mNumber)
            return Refuse(connection, "asked to upgrade a hive that is not its own");
        mServer.UpgradeHive(hive); // a refusal is logged on the host
        return;
    }
    case gamemsg::kObjectEvent: {
        gamemsg::ObjectEvent event;
        if (!gamemsg::Read(message, event))
            return;
        GameThing* object = mServer.GetObjects()->Find(int32_t(event.object));
        // Unlike the hive upgrade, this also lets an ally with the command flag through, for
        // objects that are not buildings.
        if (!object || !MayCommand(record.mNumber, *object))
            return Refuse(connection, "sent an event to an object it may not command");
        return mServer.SendObjectEvent(int32_t(event.object), event.value);
    }
    default:
        return;
    }
}

// Strips the units the sender may not command and carries out the order for the rest, so one
// foreign id does not lose the whole order. The Order belongs to this method and is destroyed when
// it returns; the server gets a plain pointer.
void HostSession::HandleOrder(PlayerRecord& record, Buffer& message) {
    gamemsg::OrderRequest request;
    if (!gamemsg::Read(message, request))
        return;
    std::unique_ptr<Order> order = request.ToOrder();
    // remove_if moves the kept ids to the front and returns where they end. With ids 5, 6, 7 and 6
    // foreign, 5 and 7 are kept, foreign points at the third place, and the log counts 1 unit. Ids
    // that find no object are kept and left to the server.
    const auto foreign = std::remove_if(request.ids.begin(), request.ids.end(), [&](uint32_t id) {
        const GameThing* object = mServer.GetObjects()->Find(int32_t(id));
        return object && !MayCommand(record.mNumber, *object);
    });
    if (foreign != request.ids.end())
        Refuse(record.mConnectionId, "ordered " + std::to_string(request.ids.end() - foreign) +
                                         " units it may not command");
    request.ids.erase(foreign, request.ids.end());
    const int32_t count = int32_t(request.ids.size());
    switch (request.id) {
    case gamemsg::kQueueOrder:
        return mServer.QueueUnitOrder(record.mNumber, request.ids.data(), count, order.get());
    case gamemsg::kSetOrder:
        return mServer.SetUnitOrder(record.mNumber, request.ids.data(), count, order.get());
    // HandleRequest sends only ids 35, 36 and 37 here, so this is the cancel order.
    default:
        return mServer.CancelUnitOrder(record.mNumber, request.ids.data(), count, order.get());
    }
}

void HostSession::HandleRune(PlayerRecord& record, Buffer& message) {
    gamemsg::Rune rune;
    if (!gamemsg::Read(message, rune))
        return;
    GameThing* object = mServer.GetObjects()->Find(int32_t(rune.action.rune));
    if (!object || object->s.mPlayerId != record.mNumber)
        return Refuse(record.mConnectionId, "asked to use a rune that is not its own");
    // The player field comes from the client, and reading checks only its range. It is overwritten
    // so that the rune counts as the sender's.
    rune.action.player = uint32_t(record.mNumber);
    mShell.UseRune(rune.action);
}

void HostSession::HandleSpawn(PlayerRecord& record, Buffer& message) {
    gamemsg::SpawnRequest request;
    if (!gamemsg::Read(message, request))
        return;
    float width = 0.0f;
    float height = 0.0f;
    const bool sized = mServer.GetObjects()->GetTerrain().GetWorldSize(width, height);
    const Vector3& at = request.position;
    // Without a known world size nothing can be placed. The map's edges count as inside.
    const bool placeable = sized && at.x >= 0.0f && at.y >= 0.0f && at.x <= width && at.y <= height;
    if (int32_t(request.army) != record.mNumber ||
        strcasecmp(request.className.c_str(), kPlaceableHive) != 0 || !placeable)
        return Refuse(record.mConnectionId, "asked to spawn what it may not");
    // The class name is matched without regard to case, but the constant's own spelling is passed
    // on, not the client's.
    mServer.SpawnForArmy(record.mNumber, String(kPlaceableHive), &at, true);
}

// Moves an actor for its owner. The result is true only if the move was applied, and Relay passes
// the update on only then.
bool HostSession::ApplyActorUpdate(PlayerRecord& record, const gamemsg::ActorUpdate& update) {
    GameThing* object = mServer.GetObjects()->Find(int32_t(update.object));
    if (!object || !HasBits(*object, type_bits::kActor) || object->s.mPlayerId != record.mNumber) {
        Refuse(record.mConnectionId, "moved an actor that is not its own");
        return false;
    }
    const uint32_t now = platform::GetTickCount();
    const std::string wrong = ActorUpdateFault(*object, update, now);
    if (!wrong.empty()) {
        Refuse(record.mConnectionId, "moved actor " + std::to_string(update.object) + " " + wrong);
        // The sender's copy goes back to where the host has the actor.
        const Vector3* velocity = object->GetVelocity();
        SendTo(record.mConnectionId,
               gamemsg::Build(gamemsg::ActorUpdate{update.object, object->s.mPosition,
                                                   velocity ? *velocity : Vector3::Zero()}));
        return false;
    }
    // Written only for accepted updates, so after a refusal the allowed time still runs from the
    // last good one.
    mLastActorUpdate[object->s.mId] = now;
    object->SetPosition(update.position);
    object->SetVelocity(update.velocity);
    return true;
}

// Returns an empty string for an acceptable update, otherwise the words that end the caller's log
// line. It changes nothing; the caller records the time and moves the actor.
std::string HostSession::ActorUpdateFault(const GameThing& object,
                                          const gamemsg::ActorUpdate& update, uint32_t now) const {
    const Vector3& at = update.position;
    float width = 0.0f;
    float height = 0.0f;
    const bool sized = mServer.GetObjects()->GetTerrain().GetWorldSize(width, height);
    // Reading has already dropped floats that are not finite. That matters because a NaN would
    // make each of these comparisons false.
    if (!sized || at.x < 0.0f || at.y < 0.0f || at.x > width || at.y > height ||
        std::fabs(at.z) > kHighestActor)
        return "off the map";
    // Seconds since the last accepted update (or a first step), plus the time a message may
    // take: the actor cannot have gone farther than its top speed allows in that time.
    float seconds = kFirstUpdateSeconds;
    // For a top speed of 40 below the cap, a first update may reach 40 * (1.0 + 0.5) + 32 = 92
    // units. An update 500 ms after the last reaches 40 * (0.5 + 0.5) + 32 = 72, and one after 10
    // s is held to 2 s, so 40 * 2.5 + 32 = 132.
    if (const auto last = mLastActorUpdate.find(object.s.mId); last != mLastActorUpdate.end())
        seconds = std::min(float(platform::TickDifference(now, last->second)) / 1000.0f,
                           kLongestUpdateGapSeconds);
    // An object that is not a Mover gets top speed 0, which leaves it the slack of 32 units.
    const auto* mover = dynamic_cast<const Mover*>(&object);
    const float topSpeed = std::min(mover ? mover->GetMaxSpeed() : 0.0f, Mover::kTopSpeedCap);
    const float reach = topSpeed * (seconds + kLatencyMarginSeconds) + kPositionSlack;
    const Vector3 step = at - object.s.mPosition;
    // Compares squares to save the root; a reach of 72 allows a squared step of up to 5184.
    if (step.x * step.x + step.y * step.y + step.z * step.z > reach * reach)
        return "faster than it can go";
    return {};
}

// Hands an object message to the sender's own object and reports whether it did. The two ids are
// separate numberings: 72 is accepted as the object message, while a game message with id 72 is
// refused because only 77 may come from a client.
bool HostSession::ApplyObjectCall(PlayerRecord& record, const gamemsg::ObjectCall& call) {
    GameThing* object = mServer.GetObjects()->Find(int32_t(call.object));
    if (call.id != gamemsg::kObjectMessage || call.message != kReplicableMessage || !object ||
        object->s.mPlayerId != record.mNumber) {
        Refuse(record.mConnectionId, "sent an object message it may not");
        return false;
    }
    object->HandleMessage(int(call.message), intptr_t(call.arg1), intptr_t(call.arg2));
    return true;
}

// Applies an update on the host without passing it to other clients; that takes the wrapped form,
// which goes through Relay. Other world ids from a client are ignored without a log line.
void HostSession::HandleWorld(PlayerRecord& record, uint8_t id, Buffer& message) {
    if (id == gamemsg::kActorUpdate) {
        gamemsg::ActorUpdate update;
        if (gamemsg::Read(message, update))
            ApplyActorUpdate(record, update);
    } else if (id == gamemsg::kObjectMessage || id == gamemsg::kHostObjectMessage) {
        gamemsg::ObjectCall call;
        if (gamemsg::Read(message, call))
            ApplyObjectCall(record, call);
    }
}

// Unpacks the inner message, applies it on the host under the same checks as a direct one, and
// sends it to the other clients. What goes out is built anew from the fields that were read, not
// copied from the sender's bytes. Only chat, actor updates and object messages are relayed.
void HostSession::Relay(PlayerRecord& record, Buffer& message) {
    gamemsg::Wrapped wrapped;
    if (!gamemsg::Read(message, wrapped))
        return;
    Buffer inner(wrapped.inner.data(), wrapped.inner.size());
    uint8_t id = 0;
    std::unique_ptr<Buffer> relayed;
    if (!gamemsg::PeekId(inner, id)) {
        // an empty inner message: nothing to relay
    } else if (id == gamemsg::kChat) {
        gamemsg::Chat chat;
        if (gamemsg::Read(inner, chat)) {
            chat.sender = uint16_t(record.mNumber); // never another player's line
            mShell.AddChatLine(chat.text.c_str(), record.mNumber);
            relayed = gamemsg::Build(chat);
        }
    } else if (id == gamemsg::kActorUpdate) {
        gamemsg::ActorUpdate update;
        if (gamemsg::Read(inner, update) && ApplyActorUpdate(record, update))
            relayed = gamemsg::Build(update);
    } else if (id == gamemsg::kObjectMessage) {
        gamemsg::ObjectCall call;
        if (gamemsg::Read(inner, call) && ApplyObjectCall(record, call))
            relayed = gamemsg::Build(call);
    } else {
        Refuse(record.mConnectionId, "asked to relay game message " + std::to_string(id));
    }
    if (!relayed)
        return;
    // The sender is left out, as are open slots and records without a client connection. The host
    // has already applied the message above.
    for (int32_t number = 0; number < kPlayerCount; ++number) {
        const PlayerRecord* other = mServer.GetRecord(number);
        if (!other->mOpenSlot && other->mConnectionId > 0 &&
            other->mConnectionId != record.mConnectionId)
            mGlue.SendToConnection(*relayed, other->mConnectionId);
    }
}

// Sends a freshly loaded client the whole world, one message per object, and closes with
// kCatchUpDone so that the client can tell the list is complete.
void HostSession::CatchUp(PlayerRecord& record) {
    const int32_t connection = record.mConnectionId;
    // Marked before anything is sent; from here HandleSetUp refuses another request until a new
    // join or a drop clears the entry.
    mCaughtUp.insert(connection);
    // The loop walks a copy of the list, so it does not depend on the database's own container
    // while objects handle the state message.
    std::vector<GameThing*> objects(mServer.GetObjects()->GetAllObjects().begin(),
                                    mServer.GetObjects()->GetAllObjects().end());
    for (GameThing* object : objects)
        SendTo(connection, BuildObjectCreated(*object));
    mServer.NotifyAnimaChanged(record.mNumber);
    if (mShell.IsLobbyShown())
        mShell.RebuildLobby();
    mShell.SendPauseState();
    SendTo(connection, gamemsg::Build(gamemsg::Empty{gamemsg::kCatchUpDone}));
    mShell.PlaySound("chat.wav"); // message 13, handled here
}

void HostSession::Broadcast(const Buffer& message) {
    // Starts at 2, the first number HandleJoin gives to a client. Records without a connection are
    // passed over.
    for (int32_t number = 2; number < kPlayerCount; ++number)
        if (const int32_t connection = mServer.GetRecord(number)->mConnectionId; connection > 0)
            mGlue.SendToConnection(message, connection);
}

void HostSession::SendToPlayer(int32_t player, const Buffer& message) {
    const PlayerRecord* record = mServer.GetRecord(player);
    // A dropped player's record holds connection 0, not -1, so it is the open slot that keeps
    // messages from going there.
    if (!record || record->mConnectionId == -1 || record->mOpenSlot)
        return;
    mGlue.SendToConnection(message, record->mConnectionId);
}

// Lists the records in use, open slots included, and sends the list to all clients. There is at
// most one entry per player number, which keeps the list within the limit that reading sets.
void HostSession::SendPlayerList() {
    if (!mGlue.IsNetworked())
        return;
    gamemsg::PlayerList list;
    for (int32_t number = 0; number < kPlayerCount; ++number) {
        const PlayerRecord* record = mServer.GetRecord(number);
        if (record->mInUse)
            list.entries.push_back(
                {uint32_t(number), uint8_t(record->mOpenSlot ? 1 : 0), record->mName});
    }
    if (auto message = gamemsg::Build(list))
        Broadcast(*message);
}

void HostSession::SetPlayerName(int32_t player, const char* name) {
    PlayerRecord* record = mServer.GetRecord(player);
    if (!record)
        return;
    // Cuts a long name to the record's array and always ends it with a NUL; null becomes an empty
    // name. The message below is built from the stored name, so clients see the same cut form.
    std::snprintf(record->mName, sizeof record->mName, "%s", name ? name : "");
    auto message =
        gamemsg::Build(gamemsg::PlayerName{gamemsg::kNameChanged, uint16_t(player), record->mName});
    for (int32_t number = 1; message && number <= 4; ++number)
        if (const int32_t connection = mServer.GetRecord(number)->mConnectionId; connection > 0)
            mGlue.SendToConnection(*message, connection);
}

bool HostSession::IsPlayerConnected(int32_t player) const {
    return mServer.IsPlayerConnected(player);
}

// Tells whether nobody in use is still waited for. If somebody is, name and index receive the
// first such player in number order; both may be null, and they stay untouched when the result is
// true.
bool HostSession::AllPlayersReady(std::string* name, int32_t* index, uint32_t now) {
    for (int32_t number = 0; number < kPlayerCount; ++number) {
        PlayerRecord* record = mServer.GetRecord(number);
        // Lets overdue waits lapse before the second loop looks at them. This happens only outside
        // the lobby, and a deadline of 0 means that the wait has no end.
        if (!mShell.IsLobbyShown() && record->mWaitedFor && record->mWaitDeadline != 0 &&
            platform::TickReached(now, record->mWaitDeadline))
            record->mWaitedFor = 0;
    }
    for (int32_t number = 0; number < kPlayerCount; ++number) {
        const PlayerRecord* record = mServer.GetRecord(number);
        if (!record->mInUse || !record->mWaitedFor)
            continue;
        if (name)
            *name = record->mName;
        if (index)
            *index = number;
        return false;
    }
    return true;
}

// Sends the final statistics of each present player first and the end message after them, then
// starts a wait with a deadline for every client. AllPlayersReady ends that wait when the clients
// answer or the time runs out.
void HostSession::EndNetworkGame(uint32_t now) {
    if (!mGlue.IsNetworked())
        return;
    for (int32_t number = 0; number < kPlayerCount; ++number) {
        PlayerRecord* record = mServer.GetRecord(number);
        if (!record->mPresent)
            continue;
        record->mStatsClosed = 1;
        if (auto stats = gamemsg::Build(gamemsg::Stats{uint16_t(number), record->mStats}))
            Broadcast(*stats);
    }
    // Used below without a null check: Build gives null only for a message over kMaxSize, and this
    // one is a single id byte.
    auto end = gamemsg::Build(gamemsg::Empty{gamemsg::kEndGame});
    for (int32_t number = 2; number < kPlayerCount; ++number) {
        PlayerRecord* record = mServer.GetRecord(number);
        // Only a client can answer, so only a record with a client connection is waited for.
        record->mWaitedFor = record->mPresent && record->mConnectionId > 0;
        if (!record->mWaitedFor)
            continue;
        record->mWaitDeadline = now + kEndWaitMs;
        mGlue.SendToConnection(*end, record->mConnectionId);
    }
    mGlue.Update();
}

void HostSession::ReleasePlayerObjects(int32_t player) {
    PlayerRecord* record = mServer.GetRecord(player);
    if (!record)
        return;
    // Collects ids before sending, so that the second loop touches neither mObjects nor the object
    // pointers while the events take effect.
    std::vector<int32_t> ids;
    for (GameThing* object : record->mObjects)
        ids.push_back(object->s.mId);
    for (int32_t id : ids)
        mServer.SendObjectEvent(id, kReleaseEvent);
    // Takes the record out of play: SendPlayerList and AllPlayersReady now pass it over.
    record->mInUse = 0;
}

void HostSession::RemoveMarkedPlayers() {
    // Handles records that are in use but whose slot is open. ReleasePlayerObjects clears mInUse,
    // so a second call finds nothing left to do for them.
    for (int32_t number = 1; number <= 4; ++number) {
        PlayerRecord* record = mServer.GetRecord(number);
        if (!record->mInUse || !record->mOpenSlot)
            continue;
        if (record->mViewpointId != 0)
            mServer.RemoveObject(number, record->mViewpointId);
        record->mViewpointId = 0;
        ReleasePlayerObjects(number);
        record->mPresent = 0;
    }
}

// Frees the seat of a lost connection. False means the connection held no player record, and
// nothing was changed.
bool HostSession::PlayerDropped(int32_t connection) {
    PlayerRecord* record = RecordOf(connection);
    if (!record)
        return false;
    mCaughtUp.erase(connection);
    record->mWaitedFor = 0;
    // Cleared before the broadcasts below, so they do not go to the lost connection. From here
    // RecordOf no longer finds the player, which is why the record pointer is used to the end.
    record->mConnectionId = 0;
    record->mOpenSlot = 1;
    record->mReservedWord = 0;
    // In the lobby the record stays in use with its slot open, so the next HandleJoin can give it
    // away again.
    if (mShell.IsLobbyShown()) {
        record->mPresent = 0;
        mShell.RebuildLobby();
        return true;
    }
    // In a running game this clears mInUse before SendPlayerList runs, so the new list leaves the
    // player out. mPresent is left set here, and EndNetworkGame goes by it when it sends the
    // statistics.
    ReleasePlayerObjects(record->mNumber);
    if (mGlue.IsNetworked()) {
        if (auto dropped = gamemsg::Build(
                gamemsg::PlayerOnly{gamemsg::kPlayerDropped, uint32_t(record->mNumber)}))
            Broadcast(*dropped);
        SendPlayerList();
        mShell.AddChatLine(FillText(mShell.GetString("PlayerDropped"),
                                    {record->mName, std::to_string(record->mNumber)})
                               .c_str(),
                           record->mNumber);
    }
    return true;
}
