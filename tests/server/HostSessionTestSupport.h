/*
 * Host and clients run in one process, and their messages move while a test pumps the glues. What
 * a peer sends arrives at the host's glue, which hands it to the session as its event receiver.
 * The session works on the server, whose answers leave through SessionEnvironment, broadcasts by
 * way of the session and direct messages by way of the glue. The shell and the peers' events
 * record what came of it.
 */
#pragma once
// A real host on loopback for the network game tests: a database with a few units, a host
// server with three armies whose broadcasts go through its session, and client peers that
// speak raw game messages and record what the host sends them.

#include "NetGlueTestSupport.h"
#include "ServerTestSupport.h"

#include "server/GameMessages.h"
#include "server/HostSession.h"

#include <memory>
#include <string>

// Plays the host's user interface: it answers from mLobby and fixed settings, and stores or counts
// the calls for the test to check.
class TestHostShell : public HostShell {
public:
    bool IsLobbyShown() const override { return mLobby; }
    void RebuildLobby() override { ++mLobbyRebuilds; }
    void PlaySound(const char* name) override { mSounds.push_back(name); }
    void AddChatLine(const char* text, int32_t player) override {
        mChat.push_back(std::to_string(player) + ": " + text);
    }
    gamemsg::Settings GetSettings() const override { return {"Vorlanx.kav", 3, 30, 1, 0}; }
    void UseRune(const gamemsg::RuneAction& action) override { mRunes.push_back(action); }

    bool mLobby = true;
    int mLobbyRebuilds = 0;
    std::vector<std::string> mSounds;
    std::vector<std::string> mChat;
    std::vector<gamemsg::RuneAction> mRunes;
};

// Sends the server's broadcasts through the session, as the game's environment does.
class SessionEnvironment : public SpyEnvironment {
public:
    using SpyEnvironment::SpyEnvironment;
    bool IsNetworked() const override { return true; }
    void Broadcast(std::unique_ptr<Buffer> message) override {
        // The one-byte buffer adds an entry to mBroadcasts, so tests can count broadcasts there
        // but can't read their contents.
        SpyEnvironment::Broadcast(std::make_unique<Buffer>(1)); // counted, not kept
        if (mSession)
            mSession->Broadcast(*message);
    }
    // Unlike the base class this leaves no entry in mSent; the message is seen at the peer that
    // receives it.
    void SendToConnection(int32_t connection, std::unique_ptr<Buffer> message) override {
        if (mGlue)
            mGlue->SendToConnection(*message, connection);
    }
    // Both pointers are null until HostFixture's constructor sets them, because the environment is
    // built before the glue and the session. Until then broadcasts are just counted and direct
    // messages are dropped.
    HostSession* mSession = nullptr;
    NetGlue* mGlue = nullptr;
};

// A client that speaks raw game messages.
struct Peer {
    explicit Peer(const char* name) {
        Init(glue, name);
        glue.SetEvents(&events);
    }
    bool Send(std::unique_ptr<Buffer> message) { return glue.SendToHost(std::move(message)); }
    // Sends the bytes as they are, without gamemsg::Build, so a test can also send malformed
    // messages. The size must fit in 16 bits.
    bool SendBytes(MessageBytes bytes) {
        auto message = std::make_unique<Buffer>(uint16_t(bytes.size()));
        message->Write(uint16_t(bytes.size()), bytes.data());
        return glue.SendToHost(std::move(message));
    }
    // Messages received with this id.
    std::vector<MessageBytes> Received(uint8_t id) const {
        std::vector<MessageBytes> found;
        // The first byte of a message is its id. An empty message has none and is passed over
        // before that byte is read.
        for (const auto& [sender, bytes] : events.mMessages)
            if (!bytes.empty() && bytes[0] == id)
                found.push_back(bytes);
        return found;
    }
    // Decodes the newest message with this id. If none came, the result is a default M and no
    // failure is reported, so check Received when the arrival itself matters.
    template <class M>
    M Last(uint8_t id) const {
        std::vector<MessageBytes> found = Received(id);
        M message;
        if (found.empty())
            return message;
        MessageBytes bytes = found.back();
        Buffer buffer(bytes.data(), bytes.size());
        EXPECT_TRUE(gamemsg::Read(buffer, message));
        return message;
    }
    NetGlue glue;
    RecordingEvents events;
};

class HostFixture : public nettest::NetTest {
protected:
    HostFixture()
        : mEnvironment(mLog), mServer(&mObjects, &mEnvironment), mSession(mServer, mGlue, mShell) {
        mObjects.SetCollisionDetector(std::make_unique<SpyDetector>(mObjects, mLog));
        auto* spectre = new TestViewpoint;
        spectre->mName = "Spectre";
        mObjects.AddTemplate(spectre);
        auto* hive = new TestUnit(type_bits::kBuilding | type_bits::kHiveBld);
        hive->mName = "HiveBld1";
        mObjects.AddTemplate(hive);
        auto* grunt = new TestUnit(type_bits::kCreature | type_bits::kActor);
        grunt->mName = "Grunt";
        mObjects.AddTemplate(grunt);
        mEnvironment.mArmies = 3;
        mEnvironment.mSession = &mSession;
        mEnvironment.mGlue = &mGlue;
    }
    void SetUp() override {
        NetTest::SetUp();
        // Ids follow the owner: player 2 gets unit 20 and hive 21. The arrays are indexed by
        // owner, so entry 0 stays null.
        for (int32_t owner = 1; owner <= 3; ++owner) {
            mUnits[owner] = Add(10 * owner, owner, type_bits::kCreature | type_bits::kActor);
            mUnits[owner]->mName = "Grunt";
            mHives[owner] = Add(10 * owner + 1, owner, type_bits::kBuilding | type_bits::kHiveBld);
            mHives[owner]->mName = "HiveBld1";
        }
        mRune = Add(50, 2, type_bits::kRune);
        mServer.Start();
        mServer.AddPlayer(1, -1, "Host");
        Init(mGlue, "Host", "Host test");
        // The session is set as receiver before hosting starts, so it is in place for the first
        // peer's messages.
        mGlue.SetEvents(&mSession);
        // Port 0 lets the system pick a free one, which Connect then asks for with
        // GetListeningPort.
        ASSERT_TRUE(mGlue.Host(0, FreeAnnouncePort()));
    }
    TestUnit* Add(int32_t id, int32_t owner, uint32_t bits) {
        auto* object = new TestUnit(bits);
        object->s.mId = id;
        object->s.mPlayerId = owner;
        EXPECT_TRUE(mObjects.AddObject(object));
        mObjects.UpdateNextId();
        return object;
    }
    // Waits for a count of exactly one, so it suits a peer's first connection and not a later one.
    bool Connect(Peer& peer) {
        return peer.glue.JoinByAddress("127.0.0.1", mGlue.GetListeningPort(), 0) &&
               Pump(peer, [&] { return peer.events.mConnected == 1; });
    }
    // Connects and joins; true once the player number arrived.
    bool Join(Peer& peer, const char* name) {
        // The wait ends on either answer, a player number or a refusal, so a refused peer needn't
        // run into the pump's limit. Look at the messages received to tell which one came.
        return Connect(peer) && peer.Send(gamemsg::Build(gamemsg::Join{name})) && Pump(peer, [&] {
                   return !peer.Received(gamemsg::kPlayerNumber).empty() ||
                          !peer.Received(gamemsg::kRefused).empty();
               });
    }
    template <typename Done>
    bool Pump(Peer& peer, Done done) {
        return PumpGlues({&mGlue, &peer.glue}, done);
    }
    template <typename Done>
    bool Pump(Peer& a, Peer& b, Done done) {
        return PumpGlues({&mGlue, &a.glue, &b.glue}, done);
    }
    // Lets everything in flight arrive.
    void Settle(std::initializer_list<NetGlue*> peers) {
        std::vector<NetGlue*> glues(peers);
        glues.push_back(&mGlue);
        // Runs 30 rounds without a condition to end them early, which suits tests that expect
        // something not to arrive.
        nettest::PumpFor(30, [&] {
            for (NetGlue* glue : glues)
                glue->Update();
        });
    }

    // The order of these members matters, as they are built from top to bottom: the environment
    // takes the log, the server takes the database and the environment, and the session takes the
    // server, the glue and the shell.
    StepLog mLog;
    ObjectDatabase mObjects;
    SessionEnvironment mEnvironment;
    RealServer mServer;
    NetGlue mGlue;
    TestHostShell mShell;
    HostSession mSession;
    TestUnit* mUnits[4] = {};
    TestUnit* mHives[4] = {};
    TestUnit* mRune = nullptr;
};
