/*
 * Stands in for the game server on a machine that has joined someone else's game. Local actions
 * become messages to the host, and the host's messages are applied to a mirror made of one record
 * per player, the object database and the shell's screens. Joining runs from OnConnected through
 * the version check, the join request, the settings and the created objects to the game start. The
 * records list objects by raw pointer and find the owner through the object itself, so an object
 * must be unlinked before its owner changes or it is freed. Much of the code also depends on
 * mLocalPlayer, which the host assigns.
 */
#include "server/FakeServer.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "foundation/String.h"
#include "server/NetTexts.h"
#include "server/Order.h"
#include "server/ServerFront.h"
#include "server/ServerUnit.h"
#include "world/Actor.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Each spawn that arrives while joining or loading moves the progress on by this much, for example
// from 0.4 to 0.6.
constexpr float kSpawnLoadingStep = 0.2f;
constexpr int32_t kSpawnLoadingStage = 3;
constexpr int32_t kCaughtUpLoadingStage = 5;

void Log(const std::string& line) {
    LogLine(line.c_str());
}

bool HasBits(const GameThing& object, uint32_t bits) {
    return (object.ObjectTypeBits & bits) != 0;
}

// These are the kinds kept in a record's mObjects. Other objects can still belong to a player but
// are not listed there.
bool IsListedKind(const GameThing& object) {
    return HasBits(object, type_bits::kBuilding | type_bits::kCreature);
}

// A scenario name that names a file in the scenario folder and nowhere else.
bool IsPlainFileName(const std::string& name) {
    // The name comes from the host, so separators, drive colons and double dots are refused. This
    // also rejects a harmless name such as "a..b".
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Callers pass null for the kinds they do not want.
void CopyPerKind(const float (&values)[3], float* a, float* b, float* c) {
    float* out[3] = {a, b, c};
    for (int kind = 0; kind < 3; ++kind)
        if (out[kind])
            *out[kind] = values[kind];
}

} // namespace

FakeServer::FakeServer(ObjectDatabase* objects, NetGlue& glue, ClientShell& shell)
    : GServer(objects), mGlue(glue), mShell(shell) {
    // Each record knows its own index, so code holding just a record can tell whether it belongs
    // to the local player.
    for (int32_t number = 0; number < kPlayerCount; ++number)
        mRecords[number].mNumber = number;
}

FakeServer::~FakeServer() = default;

// Gives null for a number outside the table. That includes a negative mLocalPlayer, so callers can
// pass it in unchecked and test the result.
MirrorRecord* FakeServer::Mirror(int32_t player) {
    return player >= 0 && player < kPlayerCount ? &mRecords[player] : nullptr;
}

const MirrorRecord* FakeServer::GetMirror(int32_t player) const {
    // The cast just reuses the range check; the record is handed back as const.
    return const_cast<FakeServer*>(this)->Mirror(player);
}

bool FakeServer::Start() {
    mObjects->GetCollisionDetector().Rebuild();
    return true;
}

void FakeServer::Update(float elapsedSeconds) {
    // Carries out the shutdown that OnDisconnected asked for, outside that notification. It comes
    // before the pause test, so a paused game does not hold it back.
    if (mShutdownPending) {
        mGlue.Shutdown();
        mShutdownPending = false;
    }
    if (mShell.IsPaused() || !mObjects)
        return;
    float dt = elapsedSeconds;
    // The tick messages carry the address of this local variable, so a receiver must read the time
    // during the call and not keep the pointer.
    const intptr_t dtArg = reinterpret_cast<intptr_t>(&dt);
    // The local spectre may not exist yet. In that case its tick is skipped and the terrain is
    // advanced with a null viewpoint.
    GameThing* viewpoint = GetLocalSpectre();
    if (viewpoint)
        viewpoint->HandleMessage(MsgTick, dtArg, 1);
    mShell.AdvanceTerrain(viewpoint, dt);
    mShell.UpdateMapKnowledge(dt);
    mObjects->SendToAll(MsgClientTick, dtArg, 0);
    mObjects->Update(dt);
    // Rebuilt last, so that collision queries made before the next update see where this one left
    // the objects.
    mObjects->GetCollisionDetector().Rebuild();
}

void FakeServer::SendToHost(std::unique_ptr<Buffer> message) {
    if (message)
        mGlue.SendToHost(std::move(message));
}

// One order may become several messages, which are sent in the order they were built. The three
// order calls below differ just in the message id, and the player number they receive is not
// passed on.
void FakeServer::SendOrder(uint8_t id, const uint32_t* ids, int32_t count, const Order* order) {
    if (!order)
        return;
    for (auto& message : gamemsg::BuildOrderMessages(id, *order, ids, count))
        SendToHost(std::move(message));
}

void FakeServer::QueueUnitOrder(int32_t, const uint32_t* ids, int32_t count, const Order* order) {
    SendOrder(gamemsg::kQueueOrder, ids, count, order);
}

void FakeServer::CancelUnitOrder(int32_t, const uint32_t* ids, int32_t count, const Order* order) {
    SendOrder(gamemsg::kCancelOrder, ids, count, order);
}

void FakeServer::SetUnitOrder(int32_t, const uint32_t* ids, int32_t count, const Order* order) {
    SendOrder(gamemsg::kSetOrder, ids, count, order);
}

// Nothing goes to the other players directly: the bytes are wrapped in a new message for the host.
// Only the part written so far, up to the offset, is copied, not the whole capacity.
void FakeServer::Broadcast(std::unique_ptr<Buffer> message) {
    if (!message || !message->GetData())
        return;
    const uint8_t* bytes = message->GetData();
    SendToHost(gamemsg::Build(
        gamemsg::Wrapped{std::vector<uint8_t>(bytes, bytes + message->GetOffset())}));
}

// Leaves the local record alone; the name shown here changes when a kNameChanged message or a new
// player list arrives.
void FakeServer::SetPlayerName(int32_t player, const char* name) {
    SendToHost(
        gamemsg::Build(gamemsg::PlayerName{gamemsg::kRename, uint16_t(player), name ? name : ""}));
}

void FakeServer::SendObjectEvent(int32_t id, uint8_t value) {
    SendToHost(gamemsg::Build(gamemsg::ObjectEvent{uint32_t(id), value}));
}

void FakeServer::UseRune(const gamemsg::RuneAction& action) {
    SendToHost(gamemsg::Build(gamemsg::Rune{gamemsg::kUseRune, action}));
}

// A request to the host: no object is created here until the host reports a spawn. A missing
// position is sent as the zero vector.
void FakeServer::SpawnForArmy(int32_t army, const char* className, const Vector3* position) {
    SendToHost(gamemsg::Build(gamemsg::SpawnRequest{uint32_t(army), className ? className : "",
                                                    position ? *position : Vector3::Zero()}));
}

void FakeServer::UpgradeHive(int32_t hiveId) {
    SendToHost(gamemsg::Build(gamemsg::ObjectOnly{gamemsg::kUpgradeHive, uint32_t(hiveId)}));
}

void FakeServer::ReplicateObjectMessage(const GameThing& object, int message, intptr_t arg1,
                                        intptr_t arg2) {
    // An argument that is a pointer means nothing on another machine, so messages of that sort
    // stay local. Those that pass have each argument cut to 32 bits.
    if (!gamemsg::CarriesPlainNumbers(uint32_t(message)))
        return;
    if (auto call =
            gamemsg::Build(gamemsg::ObjectCall{gamemsg::kObjectMessage, uint32_t(object.s.mId),
                                               uint32_t(message), uint32_t(arg1), uint32_t(arg2)}))
        Broadcast(std::move(call));
}

void FakeServer::SendChatLine(const char* text) {
    // The line appears locally at once, even before the host has assigned a player number. Sending
    // it needs that number as the sender.
    mShell.AddChatLine(text, mLocalPlayer);
    if (mLocalPlayer < 0)
        return;
    if (auto chat = gamemsg::Build(gamemsg::Chat{uint16_t(mLocalPlayer), text ? text : ""}))
        Broadcast(std::move(chat));
}

void FakeServer::HandleMessage(Buffer& message, int32_t) {
    // While the error screen is up all messages are dropped, so a late one cannot replace the
    // error with another screen.
    if (mShell.GetScreen() == ClientShell::kError) {
        Log("RECEIVED MESSAGE WHILE IN ERROR STATE!");
        return;
    }
    uint8_t id = 0;
    if (!gamemsg::PeekId(message, id)) {
        Log("Client: an empty game message from the host; dropped");
        return;
    }
    // The id picks the group and each handler then reads its own fields. Ids in any other range
    // are ignored.
    switch (gamemsg::RangeOf(id)) {
    case gamemsg::Range::SetUp:
        return ApplySetUp(id, message);
    case gamemsg::Range::World:
        return ApplyWorld(id, message);
    default:
        return;
    }
}

void FakeServer::ShowError(const std::string& text) {
    // The text is set first, so it is in place when the screen changes.
    mShell.SetErrorText(text);
    mShell.SetScreen(ClientShell::kError);
}

void FakeServer::ApplySetUp(uint8_t id, Buffer& message) {
    switch (id) {
    case gamemsg::kObjectCreated:
        return ApplyObjectCreated(message);
    case gamemsg::kGameStart: {
        gamemsg::GameStart start;
        if (!gamemsg::Read(message, start))
            return;
        // The rate base and time of day are in place before the switch to the game screen.
        gPlayerFactor = start.rateBase;
        mShell.SetTimeOfDay(start.timeOfDay);
        return mShell.SetScreen(ClientShell::kGame);
    }
    case gamemsg::kPlayerNumber: {
        gamemsg::PlayerOnly number;
        // The number decides which record counts as local: for chat, anima, the hive, the
        // capacities, and which player keeps its place when a player list arrives.
        if (gamemsg::Read(message, number))
            mLocalPlayer = int32_t(number.player);
        return;
    }
    case gamemsg::kPlayerList:
        return ApplyPlayerList(message);
    case gamemsg::kStats: {
        gamemsg::Stats stats;
        if (!gamemsg::Read(message, stats))
            return;
        mRecords[stats.player].mStats = stats.stats;
        mRecords[stats.player].mStatsValid = 1;
        return;
    }
    case gamemsg::kEndGame:
        SendToHost(gamemsg::Build(gamemsg::Empty{gamemsg::kAcknowledge}));
        return mShell.SetScreen(ClientShell::kEndStats);
    case gamemsg::kPlayerDropped: {
        gamemsg::PlayerOnly dropped;
        if (!gamemsg::Read(message, dropped))
            return;
        // The record is only read here, so the name is still available for the notice. The player
        // stops counting as connected when a list arrives without it.
        const MirrorRecord& record = mRecords[dropped.player];
        return mShell.AddChatLine(FillText(mShell.GetString("PlayerDropped"),
                                           {record.mName, std::to_string(dropped.player)})
                                      .c_str(),
                                  int32_t(dropped.player));
    }
    case gamemsg::kChat: {
        gamemsg::Chat chat;
        if (gamemsg::Read(message, chat))
            mShell.AddChatLine(chat.text.c_str(), chat.sender);
        return;
    }
    case gamemsg::kSpawned:
        return ApplySpawned(message);
    case gamemsg::kSettings:
        return ApplySettings(message);
    case gamemsg::kRefused: {
        gamemsg::Refused refused;
        // Any reason other than kGameStarted is shown as a full game.
        if (gamemsg::Read(message, refused))
            ShowError(mShell.GetString(
                refused.reason == gamemsg::Refused::kGameStarted ? "GameStarted" : "FullDeck"));
        return;
    }
    case gamemsg::kRemoved:
        return ApplyRemoved(message);
    case gamemsg::kVersion:
        return ApplyVersion(message);
    case gamemsg::kCatchUpDone:
        // The objects sent while catching up did not update the capacities one by one, so they are
        // summed once here, after the host has been told this side is ready.
        mShell.SetObjectsReceived();
        SendToHost(gamemsg::Build(gamemsg::Empty{gamemsg::kReady}));
        RecalculateMirrorCapacity(mLocalPlayer);
        return mShell.SetLoadingProgress(kCaughtUpLoadingStage, 1.0f);
    case gamemsg::kNameChanged: {
        gamemsg::PlayerName name;
        // A name too long for the field is cut to fit and still ends in a null.
        if (gamemsg::Read(message, name))
            std::snprintf(mRecords[name.player].mName, sizeof mRecords[name.player].mName, "%s",
                          name.name.c_str());
        return;
    }
    default:
        return;
    }
}

void FakeServer::ApplyObjectCreated(Buffer& message) {
    gamemsg::ObjectCreated created;
    if (!gamemsg::Read(message, created))
        return;
    // An object may already exist because the scenario loaded here contains it. It is then brought
    // up to date instead of being created twice.
    GameThing* object = mObjects->Find(int32_t(created.object));
    const bool known = object != nullptr;
    if (!known)
        object =
            CreateMirrorObject(created.className, int32_t(created.object), int32_t(created.owner));
    if (!object)
        return;
    // Unlink finds the old list through the object's current owner, so it has to run before
    // SetPlayerId. Link then files the object under the new owner.
    if (known && (object->s.mPlayerId != int32_t(created.owner) || !IsLinked(*object))) {
        // An object of the scenario loaded here: it joins its owner's list like a new one.
        Unlink(*object);
        object->SetPlayerId(int32_t(created.owner));
        Link(*object);
    }
    Buffer state(created.state.data(), created.state.size());
    // The state is read before a new object enters the database, so it goes in with the host's
    // values and not the template's.
    object->HandleMessage(MsgReadNetworkState, reinterpret_cast<intptr_t>(&state), 0);
    if (!known && !mObjects->AddObject(object)) {
        Log("Client: object " + std::to_string(created.object) + " could not be entered");
        // CreateMirrorObject has already put the object in its owner's list, so it is taken out
        // before the delete to leave no dangling pointer.
        Unlink(*object);
        delete object;
        return;
    }
    if (GetLocalSpectre())
        object->HandleMessage(MsgInitVisuals, 0, 0);
}

void FakeServer::ApplySpawned(Buffer& message) {
    gamemsg::Spawned spawned;
    if (!gamemsg::Read(message, spawned))
        return;
    // Unlike kObjectCreated, a repeated spawn does not refresh the object; the first one is kept
    // unchanged.
    if (mObjects->Find(int32_t(spawned.object))) {
        Log("Client: object " + std::to_string(spawned.object) + " spawned twice; ignored");
        return;
    }
    const int32_t screen = mShell.GetScreen();
    if (screen == ClientShell::kJoining || screen == ClientShell::kLoading)
        mShell.SetLoadingProgress(kSpawnLoadingStage,
                                  mShell.GetLoadingProgress() + kSpawnLoadingStep);
    GameThing* object =
        CreateMirrorObject(spawned.className, int32_t(spawned.object), int32_t(spawned.owner));
    if (!object)
        return;
    // The position is set before AddObject, so the object is entered where it stands and not at
    // the template's position.
    object->SetPosition(spawned.position);
    if (!mObjects->AddObject(object)) {
        Unlink(*object);
        delete object;
        return;
    }
    object->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    if (GetLocalSpectre())
        object->HandleMessage(MsgInitVisuals, 0, 0);
    // Spectres and buildings are what RecalculateMirrorCapacity adds up, so the arrival of a local
    // one changes the totals and the panel showing them.
    if (int32_t(spawned.owner) == mLocalPlayer &&
        HasBits(*object, type_bits::kSpectre | type_bits::kBuilding)) {
        RecalculateMirrorCapacity(mLocalPlayer);
        mShell.InvalidatePanel();
    }
}

void FakeServer::ApplyPlayerList(Buffer& message) {
    gamemsg::PlayerList list;
    if (!gamemsg::Read(message, list))
        return;
    // Everyone but the local player is first taken as gone, and the entries below bring back those
    // still listed. mPresent is not cleared: if player 3 is left out, IsPlayerPresent can still be
    // true for it while IsPlayerConnected is false.
    for (MirrorRecord& record : mRecords)
        if (record.mNumber != mLocalPlayer)
            record.mInUse = 0;
    // The alliance words stay: the host keeps its own through a list, and so do the mirrors.
    for (const gamemsg::PlayerList::Entry& entry : list.entries) {
        MirrorRecord& record = mRecords[entry.number];
        record.mPresent = 1;
        record.mInUse = 1;
        record.mOpenSlot = entry.open ? 1 : 0;
        std::snprintf(record.mName, sizeof record.mName, "%s", entry.name.c_str());
    }
}

void FakeServer::ApplyRemoved(Buffer& message) {
    gamemsg::Removed removed;
    if (!gamemsg::Read(message, removed))
        return;
    if (GameThing* object = mObjects->Find(int32_t(removed.object))) {
        // The owner's list holds a raw pointer, so the object leaves it before it can be freed.
        Unlink(*object);
        mObjects->MarkForRemoval(object);
        // A purge frees the marked objects at once, so the collision detector is rebuilt straight
        // away to forget them. Without it the object just stays marked.
        if (removed.purge) {
            mObjects->PurgeRemoved(false);
            mObjects->GetCollisionDetector().Rebuild();
        }
    }
    // The shell is told even when the object was not found here.
    mShell.OnTaskChanged(int32_t(removed.object));
}

void FakeServer::ApplyVersion(Buffer& message) {
    gamemsg::Version version;
    if (!gamemsg::Read(message, version))
        return;
    // Both numbers must match exactly. The join request is the answer to a match; otherwise the
    // error shows the host's version.
    if (version.major == gamemsg::kVersionMajor && version.minor == gamemsg::kVersionMinor) {
        SendToHost(gamemsg::Build(gamemsg::Join{mShell.GetPlayerNameSetting()}));
        return;
    }
    ShowError(FillText(mShell.GetString("ERR_ServerVersion"),
                       {std::to_string(version.major), std::to_string(version.minor)}));
}

void FakeServer::ApplySettings(Buffer& message) {
    gamemsg::Settings settings;
    if (!gamemsg::Read(message, settings))
        return;
    if (!IsPlainFileName(settings.scenario)) {
        Log("Client: the host named the scenario \"" + settings.scenario +
            "\", not a plain file name; refused");
        return;
    }
    // The settings are stored before the screen changes, so they are available when loading
    // begins. A refused scenario name changes neither.
    mShell.StoreSettings(settings);
    mShell.SetScreen(ClientShell::kLoading);
}

void FakeServer::ApplyWorld(uint8_t id, Buffer& message) {
    switch (id) {
    case gamemsg::kObjectMessage: {
        gamemsg::ObjectCall call;
        if (!gamemsg::Read(message, call))
            return;
        // The same test as in ReplicateObjectMessage, repeated on arrival because a number from
        // the network must not be taken by a handler as a pointer.
        if (!gamemsg::CarriesPlainNumbers(call.message)) {
            Log("Client: object message " + std::to_string(call.message) +
                " cannot cross the network; dropped");
            return;
        }
        if (GameThing* object = mObjects->Find(int32_t(call.object)))
            object->HandleMessage(int(call.message), intptr_t(call.arg1), intptr_t(call.arg2));
        return;
    }
    case gamemsg::kActorUpdate: {
        gamemsg::ActorUpdate update;
        if (!gamemsg::Read(message, update))
            return;
        GameThing* object = mObjects->Find(int32_t(update.object));
        if (!object || !HasBits(*object, type_bits::kActor))
            return;
        // An actor steers itself towards the reported motion; anything else takes it as is.
        if (auto* actor = dynamic_cast<Actor*>(object)) {
            // The fields have already been read once, and the actor parses the message itself, so
            // it has to start from the beginning again.
            message.Rewind();
            actor->ApplyNetworkUpdate(message);
            return;
        }
        object->SetPosition(update.position);
        object->SetVelocity(update.velocity);
        return;
    }
    case gamemsg::kGameOver: {
        gamemsg::PlayerOnly over;
        if (gamemsg::Read(message, over))
            ApplyGameOver(over.player);
        return;
    }
    case gamemsg::kEliminated: {
        gamemsg::PlayerOnly eliminated;
        // Only the state changes here, not the screen. ApplyGameOver later uses it to keep an
        // eliminated player from sharing an ally's victory.
        if (gamemsg::Read(message, eliminated) && int32_t(eliminated.player) == mLocalPlayer)
            mGameState = kLost;
        return;
    }
    case gamemsg::kAnima: {
        gamemsg::Anima anima;
        // The message names no player: the amounts are the local player's, and they are dropped
        // while there is no local record to hold them.
        MirrorRecord* local = Mirror(mLocalPlayer);
        if (!local || !gamemsg::Read(message, anima))
            return;
        std::copy(std::begin(anima.amounts), std::end(anima.amounts), std::begin(local->mAnima));
        return mShell.InvalidatePanel();
    }
    case gamemsg::kRuneEffect: {
        gamemsg::Rune rune;
        if (gamemsg::Read(message, rune) && rune.id == gamemsg::kRuneEffect)
            mShell.ApplyRuneEffect(rune.action);
        return;
    }
    case gamemsg::kTimeScale: {
        gamemsg::TimeScale scale;
        // A scale of zero or less is ignored; stopping the game is left to kPause.
        if (gamemsg::Read(message, scale) && scale.scale > 0.0f)
            mShell.SetTimeScale(scale.scale);
        return;
    }
    case gamemsg::kPause: {
        gamemsg::Pause pause;
        if (gamemsg::Read(message, pause))
            mShell.SetPaused(pause.paused != 0);
        return;
    }
    case gamemsg::kOwnerChange: {
        gamemsg::OwnerChange change;
        if (gamemsg::Read(message, change))
            ApplyOwnerChange(change);
        return;
    }
    case gamemsg::kAlliance: {
        gamemsg::Alliance alliance;
        if (!gamemsg::Read(message, alliance))
            return;
        // Written in both directions, so AreAllied gives the same answer whichever player is named
        // first.
        mRecords[alliance.a].mAlliances[alliance.b] = alliance.flags;
        mRecords[alliance.b].mAlliances[alliance.a] = alliance.flags;
        return;
    }
    case gamemsg::kFountain:
    case gamemsg::kRuneSlots:
    case gamemsg::kTaskChange:
    case gamemsg::kProduction:
    case gamemsg::kTraitor:
    case gamemsg::kHitPoints:
    case gamemsg::kTerrified: {
        uint32_t objectId = 0;
        // The traitor and terrified states put their byte before the creature's id.
        const bool stateFirst = id == gamemsg::kTraitor || id == gamemsg::kTerrified;
        // Finds the object before the shell reads the rest. The id is the first byte; in
        // kHitPoints the object number fills bytes 1 to 4, while in kTraitor byte 1 is the state
        // and the number fills bytes 2 to 5.
        message.Rewind();
        uint8_t skipped = 0;
        if (!message.ReadU8(skipped) || (stateFirst && !message.ReadU8(skipped)) ||
            !message.ReadU32(objectId)) {
            gamemsg::LogMalformed(id, message.GetCapacity());
            return;
        }
        GameThing* object = mObjects->Find(int32_t(objectId));
        // Goes back to just after the message id, so the shell reads the state byte and the object
        // number again for itself.
        message.Rewind();
        message.ReadU8(skipped);
        if (object)
            mShell.ApplyUnitMessage(*object, id, message);
        return;
    }
    default:
        return;
    }
}

void FakeServer::ApplyGameOver(uint32_t winner) {
    SendToHost(gamemsg::Build(gamemsg::Empty{gamemsg::kAcknowledge}));
    mShell.ClearResultText();
    const int32_t local = mLocalPlayer;
    // A player wins by being the winner or, while still playing, by the winner not being flagged
    // hostile towards it. The mask asks for the hostile flag, hence the negation. A state of kLost
    // rules out the second way but not the first.
    if (int32_t(winner) == local ||
        (mGameState == kPlaying && !AreAllied(int32_t(winner), local, kAllianceHostile))) {
        mGameState = kWon;
        return mShell.SetScreen(ClientShell::kVictory);
    }
    if (winner == 0) {
        // With winner 0, a player already eliminated stays kLost and does not become kNoWinner.
        if (mGameState == kPlaying)
            mGameState = kNoWinner;
    } else {
        mGameState = kLost;
    }
    mShell.SetScreen(ClientShell::kDefeat);
}

void FakeServer::ApplyOwnerChange(const gamemsg::OwnerChange& change) {
    GameThing* object = mObjects->Find(int32_t(change.object));
    if (!object)
        return;
    // Unlink works from the current owner, so it must come before SetPlayerId. It also recounts
    // the old owner's rate level, which leaves just the new owner's to recount below.
    Unlink(*object);
    object->SetPlayerId(int32_t(change.owner));
    MirrorRecord& record = mRecords[change.owner];
    if (IsListedKind(*object)) {
        record.mObjects.PushFront(object);
        RecountRateLevel(record);
    }
}

// Clones the template and links the copy to its owner, but does not enter it in the database. The
// caller must do that, or unlink and delete the object if it fails. Null means there was no
// template or no clone.
GameThing* FakeServer::CreateMirrorObject(const std::string& className, int32_t id, int32_t owner) {
    const GameThing* pattern = mObjects->FindTemplate(String(className.c_str()));
    if (!pattern) {
        Log("Client: no template \"" + className + "\" for object " + std::to_string(id));
        return nullptr;
    }
    GameThing* object = pattern->Clone();
    if (!object)
        return nullptr;
    object->SetPlayerId(owner);
    // The message carries the address of the id, which is valid just for this call. Link comes
    // after it because it records the object's id and owner.
    object->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
    Link(*object);
    return object;
}

void FakeServer::Link(GameThing& object) {
    const int32_t owner = object.s.mPlayerId;
    // Owner 0 keeps no list here, so such objects exist only in the database.
    if (owner <= 0 || owner >= kPlayerCount)
        return;
    MirrorRecord& record = mRecords[owner];
    // The IsLinked test keeps an object from being listed twice, which would count its rate
    // contribution twice.
    if (IsListedKind(object) && !IsLinked(object))
        record.mObjects.PushFront(&object);
    // Spectre and hive are remembered by id, not by pointer, so one that has gone is simply not
    // found later. A newer one replaces the id.
    if (HasBits(object, type_bits::kSpectre))
        record.mViewpointId = object.s.mId;
    if (HasBits(object, type_bits::kHiveBld))
        record.mHiveId = object.s.mId;
    RecountRateLevel(record);
}

bool FakeServer::IsLinked(const GameThing& object) const {
    const MirrorRecord* record = GetMirror(object.s.mPlayerId);
    return record && record->mObjects.Contains(&object);
}

// Works for objects that are not in the list too. The hive id is cleared along with its object,
// and the local player's command bar is refreshed, but the viewpoint id stays.
void FakeServer::Unlink(GameThing& object) {
    MirrorRecord* record = Mirror(object.s.mPlayerId);
    if (!record)
        return;
    record->mObjects.Remove(&object);
    if (record->mHiveId == object.s.mId) {
        record->mHiveId = 0;
        if (record->mNumber == mLocalPlayer)
            mShell.RefreshCommandBar(object.s.mId);
    }
    RecountRateLevel(*record);
}

// Counts afresh from the list instead of adjusting a running total, so contributions of 2, 1 and 0
// give 3 however often it is called. It must run after the list has changed.
void FakeServer::RecountRateLevel(MirrorRecord& record) {
    int32_t level = 0;
    for (GameThing* object : record.mObjects)
        if (HasBits(*object, type_bits::kVObject))
            if (auto* unit = dynamic_cast<ServerUnit*>(object))
                level += unit->GetRateContribution();
    record.mRateLevel = level;
}

void FakeServer::RecalculateMirrorCapacity(int32_t player) {
    MirrorRecord* record = Mirror(player);
    if (!record)
        return;
    // Cleared first because the loop below adds to the old values.
    std::fill(std::begin(record->mAnimaCapacity), std::end(record->mAnimaCapacity), 0.0f);
    // Accepts null, since a cast of null gives null, so a viewpoint no longer in the database adds
    // nothing.
    auto add = [&](GameThing* object) {
        auto* unit = dynamic_cast<ServerUnit*>(object);
        if (const AnimaStore* store = unit ? unit->GetAnimaStore() : nullptr)
            for (int kind = 0; kind < 3; ++kind)
                record->mAnimaCapacity[kind] += store->mCapacity[kind];
    };
    // Inactive buildings add nothing. Two active ones holding 100 and 50 of a kind plus a spectre
    // holding 25 give a capacity of 175.
    for (GameThing* object : record->mObjects.GetBuildings())
        if (object->s.mbActive)
            add(object);
    if (record->mViewpointId != 0)
        add(mObjects->Find(record->mViewpointId));
}

// Affects just this mirror and sends nothing to the host. The owner is taken from the object, not
// from the player argument.
void FakeServer::RemoveObject(int32_t, int32_t id) {
    GameThing* object = mObjects->Find(id);
    if (!object)
        return;
    const int32_t owner = object->s.mPlayerId;
    if (owner == mLocalPlayer && HasBits(*object, type_bits::kSpectre | type_bits::kBuilding))
        RecalculateMirrorCapacity(owner);
    if (IsListedKind(*object))
        Unlink(*object);
    mObjects->MarkForRemoval(object);
}

void FakeServer::OnConnected() {
    // The first step of joining: an empty version message, to which ApplyVersion handles the
    // reply.
    SendToHost(gamemsg::Build(gamemsg::Empty{gamemsg::kVersion}));
}

void FakeServer::OnDisconnected() {
    switch (mShell.GetScreen()) {
    // Once a game has ended, losing the host is no error. The closing screens stay up and the
    // network is shut down at the next Update.
    case ClientShell::kEndStats:
    case ClientShell::kEndScenes:
    case ClientShell::kVictory:
    case ClientShell::kDefeat:
        mShutdownPending = true;
        return;
    default:
        ShowError(mShell.GetString("ServerDisconnected"));
    }
}

void FakeServer::OnConnectFailed() {
    const int32_t screen = mShell.GetScreen();
    // On any other screen the failure is ignored, so it does not interrupt what the player is
    // doing.
    if (screen == ClientShell::kJoining || screen == ClientShell::kLoading)
        ShowError(mShell.GetString("ERR_TCPIPJoinGame"));
}

GameThing* FakeServer::GetPlayerSpectre(int32_t player) const {
    const MirrorRecord* record = GetMirror(player);
    if (!record || record->mViewpointId == 0)
        return nullptr;
    // Looked up on each call because the object may have been removed since its id was recorded.
    // The type test makes sure the id still belongs to a spectre.
    GameThing* object = mObjects->Find(record->mViewpointId);
    return object && HasBits(*object, type_bits::kSpectre) ? object : nullptr;
}

// Counts the local player's objects whatever player is asked for.
int32_t FakeServer::GetPlayerObjectCount(int32_t) const {
    const MirrorRecord* local = GetMirror(mLocalPlayer);
    return local ? int32_t(local->mObjects.size()) : 0;
}

// This is the live list, not a copy: linking or unlinking an object while walking it changes it
// underfoot. Null for a number outside the table.
const std::list<GameThing*>* FakeServer::GetPlayerObjects(int32_t player) const {
    const MirrorRecord* record = GetMirror(player);
    return record ? &record->mObjects.GetItems() : nullptr;
}

bool FakeServer::IsPlayerConnected(int32_t player) const {
    // Player 1 counts as connected whatever its record says. Numbers outside 1 to 4 do not count.
    if (player == 1)
        return true;
    const MirrorRecord* record = player >= 2 && player <= 4 ? GetMirror(player) : nullptr;
    // A player the last list left out has gone, though its record stays present.
    return record && record->mPresent && record->mInUse && !record->mOpenSlot;
}

bool FakeServer::IsPlayerPresent(int32_t player) const {
    const MirrorRecord* record = GetMirror(player);
    return record && record->mPresent && !record->mOpenSlot;
}

const char* FakeServer::GetPlayerName(int32_t player) const {
    const MirrorRecord* record = GetMirror(player);
    return record ? record->mName : nullptr;
}

PlayerStats* FakeServer::GetPlayerStats(int32_t player) {
    MirrorRecord* record = Mirror(player);
    return record ? &record->mStats : nullptr;
}

bool FakeServer::AreAllied(int32_t a, int32_t b, uint32_t mask) const {
    const MirrorRecord* first = GetMirror(a);
    // True when at least one bit of the mask is set in the first player's flags for the second.
    // The second number is checked here because it indexes the flags.
    return first && b >= 0 && b < kPlayerCount && (first->mAlliances[b] & mask) != 0;
}

bool FakeServer::HasAllianceFlag(int32_t a, int32_t b, uint32_t mask) const {
    return AreAllied(a, b, mask);
}

void FakeServer::GetPlayerAnima(int32_t player, float* a, float* b, float* c) const {
    // For an unknown player the outputs are left untouched, so callers should set them beforehand.
    if (const MirrorRecord* record = GetMirror(player))
        CopyPerKind(record->mAnima, a, b, c);
}

void FakeServer::GetPlayerAnimaCapacity(int32_t player, float* a, float* b, float* c) const {
    if (const MirrorRecord* record = GetMirror(player))
        CopyPerKind(record->mAnimaCapacity, a, b, c);
}

// Like the object count, this ignores the player asked for and answers for the local one.
GameThing* FakeServer::GetPlayerHive(int32_t) const {
    const MirrorRecord* local = GetMirror(mLocalPlayer);
    if (!local || local->mHiveId == 0)
        return nullptr;
    GameThing* object = mObjects->Find(local->mHiveId);
    return object && HasBits(*object, type_bits::kHiveBld) ? object : nullptr;
}

int32_t FakeServer::GetPlayerRateLevel(int32_t player) const {
    const MirrorRecord* record = GetMirror(player);
    return record ? record->mRateLevel : 0;
}

int32_t FakeServer::GetNumPlayers() const {
    // Counts the records in use, which includes listed entries that are open slots.
    return int32_t(std::count_if(std::begin(mRecords), std::end(mRecords),
                                 [](const MirrorRecord& record) { return record.mInUse != 0; }));
}
