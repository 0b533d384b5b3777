// The network library's hot paths: taking whole frames out of a receive ring filled with many
// frames at once, and one host update with 31 connected, idle clients on loopback.

#include "net/ByteRing.h"
#include "net/ClientEndpoint.h"
#include "net/CommBuffer.h"
#include "net/ServerEndpoint.h"
#include "platform/Ticks.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// As many whole message frames with `body` bytes of contents as fit `room` bytes.
std::vector<uint8_t> CoalescedFrames(size_t room, size_t body) {
    std::vector<uint8_t> bytes;
    while (bytes.size() + 3 + body <= room) {
        bytes.push_back(0x42);
        bytes.push_back(static_cast<uint8_t>(body));
        bytes.push_back(static_cast<uint8_t>(body >> 8));
        for (size_t index = 0; index < body; ++index)
            bytes.push_back(static_cast<uint8_t>(index));
    }
    return bytes;
}

// Fill the ring in one write, as one receive of coalesced input does, then take every frame
// into a message buffer and remove it, as the connection does.
void BM_FrameParseAndRemove(benchmark::State& state) {
    const size_t ringSize = static_cast<size_t>(state.range(0));
    const size_t body = static_cast<size_t>(state.range(1));
    ReceiveRing ring(ringSize);
    std::vector<uint8_t> input = CoalescedFrames(ringSize, body);
    CommBuffer work;
    size_t frames = 0;
    for (auto _ : state) {
        size_t room = 0;
        uint8_t* space = ring.PrepareWrite(room);
        std::copy(input.begin(), input.end(), space);
        ring.Commit(input.size());
        while (ring.HasFrame()) {
            frame::View view = ring.FirstFrame();
            work.Assign(ring.FirstFrameBytes() + view.contentOffset, view.contentLength, false);
            ring.RemoveFirstFrame();
            ++frames;
        }
        benchmark::DoNotOptimize(work.GetLength());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameParseAndRemove)
    ->Args({1024, 16})
    ->Args({1024, 64})
    ->Args({1024, 512})
    ->Args({65535, 64})
    ->Args({65535, 1000});

// One host update with 31 connected clients that send nothing.
void BM_ServerUpdateWith31IdleClients(benchmark::State& state) {
    ServerEndpoint server(LocalAddress(false, "127.0.0.1"));
    if (!server.Listen(0) || !server.OpenListener()) {
        state.SkipWithError("unable to listen on loopback");
        return;
    }
    NetAddress host(NetAddress::kTcp, "127.0.0.1", server.GetListeningAddress().GetPort());
    host.ResolveAndCache();
    // One at a time: the listener's backlog is short.
    std::vector<std::unique_ptr<ClientEndpoint>> clients;
    for (int index = 0; index < ServerEndpoint::kSlotCount; ++index) {
        clients.push_back(std::make_unique<ClientEndpoint>(LocalAddress(false, "127.0.0.1")));
        clients.back()->Connect(host);
        for (int round = 0; round < 1000 && server.GetClientCount() <= index; ++round) {
            server.Update();
            clients.back()->Update();
            platform::SleepMilliseconds(1);
        }
    }
    if (server.GetClientCount() != ServerEndpoint::kSlotCount) {
        state.SkipWithError("the clients did not all connect");
        return;
    }
    for (auto _ : state)
        server.Update();
    state.counters["clients"] = server.GetClientCount();
}
BENCHMARK(BM_ServerUpdateWith31IdleClients)->Unit(benchmark::kMicrosecond);

} // namespace
