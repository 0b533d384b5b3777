#pragma once
// Shared by the network game tests: glues that bind loopback only, events that record what
// arrives, an announce port nobody else holds, and bounded pumping of several glues at once.

#include "foundation/Buffer.h"
#include "server/NetGlue.h"
#include "tests/net/NetTestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

using MessageBytes = std::vector<uint8_t>;

inline MessageBytes BytesOfMessage(const Buffer& message) {
    return MessageBytes(message.GetData(), message.GetData() + message.GetCapacity());
}

class RecordingEvents : public NetGlueEvents {
public:
    void HandleMessage(Buffer& message, int32_t sender) override {
        mMessages.push_back({sender, BytesOfMessage(message)});
    }
    void OnClientDropped(int32_t connection) override { mDropped.push_back(connection); }
    bool HoldsConnection(int32_t) const override { return mHolds; }
    void OnConnected() override { ++mConnected; }
    void OnDisconnected() override { ++mDisconnected; }
    void OnConnectFailed() override { ++mConnectFailed; }

    std::vector<std::pair<int32_t, MessageBytes>> mMessages;
    std::vector<int32_t> mDropped;
    bool mHolds = true;
    int mConnected = 0;
    int mDisconnected = 0;
    int mConnectFailed = 0;
};

// A UDP port on the loopback broadcast address that no other socket holds right now.
inline uint16_t FreeAnnouncePort() {
    nettest::RawSocket probe(platform::net::OpenDatagram());
    platform::net::Bind(probe.Handle(),
                        nettest::RawSocket::Endpoint(0, nettest::kLoopbackBroadcast));
    platform::net::Endpoint bound;
    platform::net::GetSockName(probe.Handle(), bound);
    return bound.port;
}

inline void Init(NetGlue& glue, const char* player, const char* game = "Test game") {
    glue.SetLoopbackOnly(true);
    glue.Init(player, game);
}

// Pumps every glue until `done` holds (bounded).
template <typename Done>
bool PumpGlues(std::initializer_list<NetGlue*> glues, Done done) {
    std::vector<NetGlue*> list(glues);
    return nettest::PumpUntil(done, [&] {
        for (NetGlue* glue : list)
            glue->Update();
    });
}

inline void PumpGluesFor(int polls, std::initializer_list<NetGlue*> glues) {
    std::vector<NetGlue*> list(glues);
    nettest::PumpFor(polls, [&] {
        for (NetGlue* glue : list)
            glue->Update();
    });
}
