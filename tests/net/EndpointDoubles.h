/*
 * Gives network tests a host and a client whose connection hooks only record, so a test can drive
 * updates and then compare the public members with what it expects. Both constructors register the
 * blob factory, which lets an arriving blob be rebuilt as a BlobMessage and stored with its sender
 * id. The host has to be started before its port is read, since it listens on port 0 and the
 * system picks the number.
 */
#pragma once
// A host and clients that record their hooks and the blob messages they are handed.

#include "net/ClientEndpoint.h"
#include "net/ServerEndpoint.h"
#include "tests/net/NetTestSupport.h"

#include <memory>
#include <utility>
#include <vector>

namespace nettest {

using Bytes = std::vector<uint8_t>;

class TestServer : public ServerEndpoint {
public:
    explicit TestServer(bool offersUdp = false)
        : ServerEndpoint(LocalAddress(offersUdp, kLoopback)) {
        Register(BlobMessage::kType, BlobMessage::Create);
    }
    bool Start() { return Listen(0) && OpenListener(); }
    uint16_t Port() const { return GetListeningAddress().GetPort(); }

    // Runs the base handler before recording, so the host's own handling still happens; a message
    // of another type is left to the base alone.
    void OnMessage(NetMessage& message) override {
        ServerEndpoint::OnMessage(message);
        if (auto* blob = dynamic_cast<BlobMessage*>(&message))
            received.emplace_back(message.GetSenderId(), blob->Bytes());
    }

    std::vector<int> connected;
    std::vector<int> disconnected;
    std::vector<std::pair<int, Bytes>> received;
    // MaxClients reads this on each call, so a test can change the limit on a live host.
    int maxClients = kSlotCount;

protected:
    void OnClientConnected(int id) override { connected.push_back(id); }
    void OnClientDisconnected(int id) override { disconnected.push_back(id); }
    int MaxClients() const override { return maxClients; }
};

class TestClient : public ClientEndpoint {
public:
    explicit TestClient(bool offersUdp = false)
        : ClientEndpoint(LocalAddress(offersUdp, kLoopback)) {
        Register(BlobMessage::kType, BlobMessage::Create);
    }

    void OnMessage(NetMessage& message) override {
        if (auto* blob = dynamic_cast<BlobMessage*>(&message))
            received.emplace_back(message.GetSenderId(), blob->Bytes());
    }

    int connects = 0;
    int disconnects = 0;
    int failures = 0;
    std::vector<std::pair<int, Bytes>> received;

protected:
    void OnConnected(int id) override {
        EXPECT_EQ(id, NetMessage::kHostId);
        ++connects;
    }
    void OnDisconnected(int) override { ++disconnects; }
    void OnConnectFailed(int) override { ++failures; }
};

// Updates the host and every client once.
inline void UpdateAll(ServerEndpoint& server,
                      const std::vector<std::unique_ptr<TestClient>>& clients) {
    server.Update();
    for (const auto& client : clients)
        client->Update();
}

} // namespace nettest
