// The network game's hot paths: the game-message codec, the host's handling of orders and
// actor updates, and a client joining a 500-object game through two endpoints on loopback.

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "platform/Ticks.h"
#include "server/FakeServer.h"
#include "server/GameMessages.h"
#include "server/HostSession.h"
#include "server/NetGlue.h"
#include "server/Order.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The lambda lets a namespace-scope constant run a statement during start-up, so the log is off
// before the benchmarks run. The value itself is not used.
const bool kQuietLog = [] {
    gDebugger.SetDebugOutputEnabled(false);
    return true;
}();

constexpr uint32_t kUnitBits = type_bits::kCreature | type_bits::kActor | type_bits::kVObject;
// Frame flags, length, library type and data length around each game message.
constexpr size_t kFramingBytes = 7;

// Host and client both register "Grunt" through this, with the same bits, so both ends know the
// one template the units are made from.
void AddTemplate(ObjectDatabase& objects, const char* name, uint32_t bits) {
    auto* pattern = new GameThing;
    pattern->mName = name;
    pattern->ObjectTypeBits |= bits;
    objects.AddTemplate(pattern);
}

// A world of `count` units, spread over players 1 to 3.
void FillWorld(ObjectDatabase& objects, int32_t count) {
    AddTemplate(objects, "Grunt", kUnitBits);
    for (int32_t index = 0; index < count; ++index) {
        GameThing* unit = objects.FindTemplate("Grunt")->Clone();
        // Ids start at 1 and owners cycle with them: ids 1, 4, 7 belong to player 1, ids 2, 5, 8
        // to player 2 and ids 3, 6, 9 to player 3. The order and actor-update benchmarks pick
        // their units by this pattern.
        unit->s.mId = index + 1;
        unit->SetPlayerId(1 + index % 3);
        unit->SetPosition(Vector3(float(index), 0.0f, 0.0f));
        objects.AddObject(unit);
    }
    // The ids above were assigned by hand, so the database's next id has to be brought up to date
    // afterwards.
    objects.UpdateNextId();
}

// Reports three armies, matching the three players FillWorld spreads the units over.
class BenchEnvironment : public ServerEnvironment {
public:
    int32_t GetNumberOfArmies() const override { return 3; }
    bool IsNetworked() const override { return true; }
};

class BenchHostShell : public HostShell {
public:
    gamemsg::Settings GetSettings() const override { return {"Bench.kav", 3, 0, 0, 0}; }
};

// Members are built in the order they are declared, whatever the initialiser list says. The server
// takes pointers to the database and environment, and the session uses server, glue and shell, so
// the session must stay last.
struct Host {
    explicit Host(int32_t objects) : server(&database, &environment), session(server, glue, shell) {
        FillWorld(database, objects);
        server.Start();
        server.AddPlayer(1, -1, "Host");
        glue.SetLoopbackOnly(true);
        glue.Init("Host", "Bench");
        // The session is attached last, once the world is filled, the server started and the glue
        // initialised, so events reach a host that is ready for them.
        glue.SetEvents(&session);
    }
    ObjectDatabase database;
    BenchEnvironment environment;
    RealServer server;
    NetGlue glue;
    BenchHostShell shell;
    HostSession session;
};

void BM_CodecOrderOf255(benchmark::State& state) {
    Order order;
    order.mKind = 10;
    order.mPoints.assign(8, Vector3(1.0f, 2.0f, 3.0f));
    std::vector<uint32_t> ids(255);
    for (uint32_t index = 0; index < ids.size(); ++index)
        ids[index] = index + 1;
    for (auto _ : state) {
        // One pass covers both directions: the order, with 8 points and 255 ids, is built into
        // messages and the first of them is read back.
        auto messages = gamemsg::BuildOrderMessages(gamemsg::kSetOrder, order, ids.data(), 255);
        gamemsg::OrderRequest read;
        benchmark::DoNotOptimize(gamemsg::Read(*messages[0], read));
    }
}
BENCHMARK(BM_CodecOrderOf255);

void BM_CodecActorUpdate(benchmark::State& state) {
    const gamemsg::ActorUpdate update{7, {1, 2, 3}, {4, 5, 6}};
    for (auto _ : state) {
        auto message = gamemsg::Build(update);
        gamemsg::ActorUpdate read;
        benchmark::DoNotOptimize(gamemsg::Read(*message, read));
    }
    // After a build the offset is the number of bytes written, to which the framing is added. If
    // the two came to 40 bytes, 200 actors at twice a second would cost each client 16000 bytes a
    // second.
    const size_t perUpdate = gamemsg::Build(update)->GetOffset() + kFramingBytes;
    // Bytes each client receives per second for 200 actors updating twice a second.
    state.counters["bytes_per_s_200_actors_2Hz"] = double(perUpdate * 200 * 2);
}
BENCHMARK(BM_CodecActorUpdate);

// The host reads one order for 255 of the sender's units and fans it out.
void BM_HostHandlesOrder(benchmark::State& state) {
    // 765 is three times 255, so each of the three players owns exactly 255 units.
    Host host(765);
    // The join comes first so that connection 1 has a player when its messages arrive; it is
    // handled once, outside the timed loop.
    host.session.HandleMessage(*gamemsg::Build(gamemsg::Join{"Client"}), 1);
    Order order;
    order.mKind = 2;
    std::vector<uint32_t> ids;
    // Steps through every third id from 2 up to 764, which takes in all 255 units of that player.
    for (uint32_t id = 2; ids.size() < 255; id += 3) // player 2's units
        ids.push_back(id);
    auto message =
        std::move(gamemsg::BuildOrderMessages(gamemsg::kSetOrder, order, ids.data(), 255)[0]);
    for (auto _ : state)
        host.session.HandleMessage(*message, 1);
}
BENCHMARK(BM_HostHandlesOrder);

void BM_HostHandlesActorUpdate(benchmark::State& state) {
    Host host(765);
    host.session.HandleMessage(*gamemsg::Build(gamemsg::Join{"Client"}), 1);
    // Unit 2 belongs to player 2, the player that connection 1 has joined as.
    auto message = gamemsg::Build(gamemsg::ActorUpdate{2, {1, 2, 3}, {0, 1, 0}});
    for (auto _ : state)
        host.session.HandleMessage(*message, 1);
}
BENCHMARK(BM_HostHandlesActorUpdate);

// A client connects, joins and catches up on a 500-object game, both ends in this process.
void BM_JoinAndCatchUp500(benchmark::State& state) {
    Host host(500);
    // Port 0 leaves the choice to the system; the client asks for the actual port through
    // GetListeningPort when it joins. The host is set up once and serves all the iterations.
    if (!host.glue.Host(0, 0)) {
        state.SkipWithError("no listener");
        return;
    }
    for (auto _ : state) {
        // The client's world, glue and server are new in each iteration, so each join starts with
        // no objects and has to receive all 500.
        ObjectDatabase objects;
        AddTemplate(objects, "Grunt", kUnitBits);
        NetGlue glue;
        glue.SetLoopbackOnly(true);
        glue.Init("Client", nullptr);
        ClientShell shell;
        FakeServer client(&objects, glue, shell);
        // Attached before the join, so the client hears the events from the start of the
        // connection.
        glue.SetEvents(&client);
        glue.JoinByAddress("127.0.0.1", host.glue.GetListeningPort(), 0);
        bool loaded = false;
        const uint32_t start = platform::GetTickCount();
        // Both ends are updated in turn on this one thread, since neither could progress while the
        // other waited. The loop ends when all 500 objects have arrived, or after 10 seconds if
        // they do not.
        while (objects.GetAllObjects().GetCount() < 500 &&
               platform::TickDifference(platform::GetTickCount(), start) < 10000) {
            host.glue.Update();
            glue.Update();
            // The client has a player number once the host has answered its join. It then reports
            // itself loaded, and the flag keeps that message from going out again on later rounds.
            if (!loaded && client.GetLocalPlayer() > 0) {
                loaded = true;
                glue.SendToHost(gamemsg::Build(gamemsg::Empty{gamemsg::kLoaded}));
            }
        }
        if (objects.GetAllObjects().GetCount() < 500)
            state.SkipWithError("the catch-up did not arrive");
        // The client closes first so that the host's updates below can notice it leaving; both
        // steps are inside the timed iteration.
        glue.Shutdown();
        for (int round = 0; round < 20; ++round)
            host.glue.Update(); // the host drops the client and frees its record
    }
}
// The iteration count is fixed at five instead of being chosen by the library from the running
// time.
BENCHMARK(BM_JoinAndCatchUp500)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
