/*
 * Lets network tests run against real loopback sockets without hanging or depending on wall-clock
 * seconds. The fixture swaps in a settable clock and a log recorder before each test and takes
 * both out afterwards. Raw sockets play the far side of a connection, and since they are set not
 * to block, connecting, accepting and sending go through the bounded pump. The blob message writes
 * and rebuilds a length-prefixed byte block, which tests can fill from a pattern and compare after
 * the trip.
 */
#pragma once
// Shared by the network tests: a fake seconds clock, the library's log lines, bounded waits, raw
// loopback peers and a small test message. Every wait is bounded in polls and in time, and every
// socket binds loopback on a port the system picks.

#include "foundation/Debugger.h"
#include "net/CommBuffer.h"
#include "net/NetAddress.h"
#include "net/NetMessage.h"
#include "platform/DebugOutput.h"
#include "platform/Ticks.h"
#include "platform/net/NetClock.h"
#include "platform/net/Sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace nettest {

inline constexpr const char* kLoopback = "127.0.0.1";
inline constexpr const char* kLoopbackBroadcast = "127.255.255.255";
// At the default pause of 1 ms this is about 3 seconds of waiting; kMaxWait takes over when the
// sleeps or steps run much longer than that.
inline constexpr int kMaxPolls = 3000;
inline constexpr auto kMaxWait = std::chrono::seconds(10);

// Polls `step` until `done` holds, at most `maxPolls` times and kMaxWait long, pausing
// `pauseMilliseconds` between polls.
template <typename Done, typename Step>
bool PumpUntil(Done done, Step step, int maxPolls = kMaxPolls, uint32_t pauseMilliseconds = 1) {
    auto deadline = std::chrono::steady_clock::now() + kMaxWait;
    for (int poll = 0; poll < maxPolls && std::chrono::steady_clock::now() < deadline; ++poll) {
        // The step comes before the check, so a condition that already holds still costs one step.
        step();
        if (done())
            return true;
        if (pauseMilliseconds)
            platform::SleepMilliseconds(pauseMilliseconds);
    }
    // The last poll ends with a pause, so the condition gets one more look without another step.
    // With maxPolls of 0 this is the only check.
    return done();
}

// Runs `step` a fixed number of times with short pauses, for checks that something does not
// happen.
template <typename Step>
void PumpFor(int polls, Step step) {
    for (int poll = 0; poll < polls; ++poll) {
        step();
        platform::SleepMilliseconds(1);
    }
}

// Stands still unless a test assigns to it. SetUp puts the start value back, so one test's changes
// don't carry into the next.
inline uint32_t gFakeSeconds = 1000000;
inline uint32_t FakeSeconds() {
    return gFakeSeconds;
}

// RecordLog is handed only the text, so the lines live in one shared list that SetUp empties.
inline std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void RecordLog(const char* text) {
    LogLines().emplace_back(text);
}
inline bool LogContains(const std::string& piece) {
    for (const std::string& line : LogLines())
        if (line.find(piece) != std::string::npos)
            return true;
    return false;
}

// Installs the fake clock and the log capture for each test.
class NetTest : public testing::Test {
protected:
    void SetUp() override {
        gFakeSeconds = 1000000;
        platform::net::SetSecondsSource(FakeSeconds);
        LogLines().clear();
        platform::SetDebugOutputSink(RecordLog);
    }
    void TearDown() override {
        platform::net::SetSecondsSource(nullptr);
        platform::SetDebugOutputSink(nullptr);
    }
};

inline NetAddress Tcp(uint16_t port, const char* host = kLoopback) {
    NetAddress address(NetAddress::kTcp, host, port);
    address.ResolveAndCache();
    return address;
}

inline NetAddress Udp(uint16_t port, const char* host = kLoopback) {
    NetAddress address(NetAddress::kUdp, host, port);
    address.ResolveAndCache();
    return address;
}

// A plain blocking-free socket on the test's side of the wire.
class RawSocket {
public:
    explicit RawSocket(platform::net::SocketHandle handle = platform::net::kNoSocket)
        : mHandle(handle) {}
    ~RawSocket() { platform::net::CloseSocket(mHandle); }
    // Clearing the source's handle leaves one owner, so the socket isn't closed twice.
    RawSocket(RawSocket&& other) noexcept : mHandle(other.mHandle) {
        other.mHandle = platform::net::kNoSocket;
    }
    // The old handle moves into `other` and is closed when that is destroyed. Assigning a
    // temporary, as in `peer = RawSocket()`, therefore closes the old socket at the end of the
    // statement.
    RawSocket& operator=(RawSocket&& other) noexcept {
        std::swap(mHandle, other.mHandle);
        return *this;
    }

    // Binds port 0, then asks the socket which port it got and hands that back through `port`.
    static RawSocket Listener(uint16_t& port) {
        RawSocket socket(platform::net::OpenStream());
        platform::net::SetNonBlocking(socket.mHandle);
        platform::net::Bind(socket.mHandle, Endpoint(0));
        platform::net::Listen(socket.mHandle, 8);
        platform::net::Endpoint bound;
        platform::net::GetSockName(socket.mHandle, bound);
        port = bound.port;
        return socket;
    }
    // Here `port` is read as well as written: 0 asks for a free port, another value asks for that
    // one.
    static RawSocket Datagram(uint16_t& port, const char* host = kLoopback) {
        RawSocket socket(platform::net::OpenDatagram());
        platform::net::SetNonBlocking(socket.mHandle);
        platform::net::SetOption(socket.mHandle, platform::net::SocketOption::Broadcast, 1);
        // Address reuse has to be set before Bind to have an effect on it.
        platform::net::SetOption(socket.mHandle, platform::net::SocketOption::ReuseAddress, 1);
        platform::net::Bind(socket.mHandle, Endpoint(port, host));
        platform::net::Endpoint bound;
        platform::net::GetSockName(socket.mHandle, bound);
        port = bound.port;
        return socket;
    }
    // Connects (from the given loopback address, when one is given) and waits (bounded) until
    // the connect completes.
    static RawSocket Connected(uint16_t port, const char* from = nullptr) {
        RawSocket socket(platform::net::OpenStream());
        platform::net::SetNonBlocking(socket.mHandle);
        if (from)
            platform::net::Bind(socket.mHandle, Endpoint(0, from));
        platform::net::Connect(socket.mHandle, Endpoint(port));
        PumpUntil([&] { return platform::net::PollConnect(socket.mHandle) == 0; }, [] {});
        return socket;
    }

    // Inside this class the name Endpoint means this function, so the type has to be written with
    // its full namespace.
    static platform::net::Endpoint Endpoint(uint16_t port, const char* host = kLoopback) {
        platform::net::Endpoint endpoint;
        platform::net::ParseDottedAddress(host, endpoint.address);
        endpoint.port = port;
        return endpoint;
    }

    // Gives back a socket that isn't open when nobody connects in time, so callers check IsOpen.
    RawSocket AcceptWithin() {
        platform::net::SocketHandle accepted = platform::net::kNoSocket;
        PumpUntil([&] { return accepted != platform::net::kNoSocket; },
                  [&] { accepted = platform::net::Accept(mHandle); });
        return RawSocket(accepted);
    }
    void SendAll(const std::vector<uint8_t>& bytes) {
        size_t sent = 0;
        PumpUntil([&] { return sent == bytes.size(); },
                  [&] {
                      // A non-blocking send may take only part of the bytes, or none; `sent` marks
                      // where the next poll goes on.
                      long count =
                          platform::net::Send(mHandle, bytes.data() + sent, bytes.size() - sent);
                      if (count > 0)
                          sent += static_cast<size_t>(count);
                  });
    }
    // Appends whatever has arrived to `into`; false once the peer has closed.
    bool ReceiveInto(std::vector<uint8_t>& into) {
        uint8_t chunk[4096];
        long count = platform::net::Receive(mHandle, chunk, sizeof chunk);
        if (count > 0)
            into.insert(into.end(), chunk, chunk + count);
        // Only a count of 0 means the peer has closed. A negative count, as when nothing has
        // arrived yet, still returns true and appends nothing.
        return count != 0;
    }
    platform::net::SocketHandle Handle() const { return mHandle; }
    bool IsOpen() const { return mHandle != platform::net::kNoSocket; }

private:
    platform::net::SocketHandle mHandle;
};

// A message whose body is a byte block, for checking what crosses the wire.
class BlobMessage : public NetMessage {
public:
    // 3001 is 0x0BB9, so a blob's body starts with the bytes B9 0B on the wire.
    static constexpr uint16_t kType = 3001;

    BlobMessage(std::vector<uint8_t> bytes, uint16_t type = kType)
        : NetMessage(type), mBytes(std::move(bytes)) {}
    BlobMessage(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer)
        : NetMessage(channel, std::move(sender), buffer) {
        // As large as a 16-bit length can state, so no block is refused for lack of room.
        uint8_t bytes[65535];
        uint16_t length = 0;
        // If the base constructor already failed, the read is skipped, `length` stays 0 and the
        // blob is empty.
        mValid = mValid && buffer.ReadData(bytes, sizeof bytes, length);
        mBytes.assign(bytes, bytes + length);
    }
    bool WriteTo(CommBuffer& buffer) const override {
        return NetMessage::WriteTo(buffer) &&
               buffer.WriteData(mBytes.data(), static_cast<uint16_t>(mBytes.size()));
    }
    static std::unique_ptr<NetMessage> Create(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                              CommBuffer& buffer) {
        // An invalid message is dropped here and the caller gets null instead.
        auto message = std::make_unique<BlobMessage>(channel, std::move(sender), buffer);
        return message->IsValid() ? std::move(message) : nullptr;
    }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    // Values wrap at 256: seed 1 gives 1, 8, 15, and index 37 gives 260, stored as 4. Another seed
    // shifts every byte, so blocks made with different seeds differ.
    for (size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<uint8_t>(seed + index * 7);
    return bytes;
}

inline std::vector<uint8_t> BufferBytes(const CommBuffer& buffer) {
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

} // namespace nettest
