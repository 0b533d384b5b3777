/*
 * Runs clients against a server through a proxy that passes, splits, merges or cuts the byte
 * stream. Messages must come out unchanged however the bytes are grouped, and a cut must end just
 * the connection it hits. Each Step moves the proxy, the server and then the fixture's clients,
 * and the server's messages go back reversed, so one exchange tests both directions. The tests
 * wait by pumping Step until a condition holds.
 */
#include "tests/net/ByteProxy.h"
#include "tests/net/EndpointDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace nettest;

namespace {

// Empty bodies stand at both ends, and small sizes next to large ones put the frame edges at
// varied offsets. The bodies add up to 2363 bytes.
const std::vector<size_t> kSizes = {0, 1, 2, 3, 50, 300, 1000, 7, 1000, 0};

// The parameter is the proxy's mode. The cutting test uses this fixture through TEST_F, has no
// parameter, and so must not call GetParam.
class Proxied : public NetTest, public testing::WithParamInterface<ByteProxy::Mode> {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The server has to run before a test builds its proxy, which needs the server's port.
        ASSERT_TRUE(server.Start());
    }
    // The host echoes every message back reversed.
    void Step(ByteProxy& proxy) {
        proxy.Step();
        server.Update();
        while (echoed < server.received.size()) {
            // This copies the entry, so the reversal below leaves the recorded message as it
            // arrived for the tests to compare. The counter makes sure that each message is echoed
            // once.
            auto [id, bytes] = server.received[echoed++];
            std::reverse(bytes.begin(), bytes.end());
            EXPECT_TRUE(server.SendToClient(BlobMessage(bytes), id));
        }
        for (const auto& client : clients)
            client->Update();
    }
    // The vector holds pointers, so the returned reference stays valid when more clients join.
    TestClient& JoinThrough(ByteProxy& proxy) {
        clients.push_back(std::make_unique<TestClient>());
        TestClient& client = *clients.back();
        EXPECT_TRUE(client.Connect(Tcp(proxy.Port())));
        EXPECT_TRUE(PumpUntil([&] { return client.connects == 1; }, [&] { Step(proxy); }));
        return client;
    }

    TestServer server;
    std::vector<std::unique_ptr<TestClient>> clients;
    size_t echoed = 0;
};

} // namespace

TEST_P(Proxied, SplittingOrMergingTheBytesChangesNoResult) {
    ByteProxy proxy(server.Port(), GetParam());
    TestClient& client = JoinThrough(proxy);
    // The client's own connect does not show that the server has counted it, so wait for that too.
    ASSERT_TRUE(PumpUntil([&] { return server.GetClientCount() == 1; }, [&] { Step(proxy); }));
    std::vector<Bytes> sent;
    for (size_t index = 0; index < kSizes.size(); ++index) {
        sent.push_back(Pattern(kSizes[index], static_cast<uint8_t>(index)));
        ASSERT_TRUE(client.Send(BlobMessage(sent.back())));
    }
    ASSERT_TRUE(PumpUntil([&] { return client.received.size() == sent.size(); },
                          [&] { Step(proxy); }, 100000, 0));
    ASSERT_EQ(server.received.size(), sent.size());
    for (size_t index = 0; index < sent.size(); ++index) {
        // The first client to join has the id 1.
        EXPECT_EQ(server.received[index], (std::pair<int, Bytes>{1, sent[index]}));
        Bytes reversed(sent[index].rbegin(), sent[index].rend());
        EXPECT_EQ(client.received[index].second, reversed);
    }
    EXPECT_EQ(client.disconnects, 0);
    EXPECT_TRUE(server.disconnected.empty());
}

INSTANTIATE_TEST_SUITE_P(Proxy, Proxied,
                         testing::Values(ByteProxy::Mode::Pass, ByteProxy::Mode::OneByteWrites,
                                         ByteProxy::Mode::Merge),
                         [](const auto& info) {
                             // Test names must be distinct and made of letters and digits; Pass is
                             // left to the default.
                             switch (info.param) {
                             case ByteProxy::Mode::OneByteWrites:
                                 return "OneByteWrites";
                             case ByteProxy::Mode::Merge:
                                 return "Merge";
                             default:
                                 return "Pass";
                             }
                         });

TEST_F(Proxied, CuttingAConnectionMidFrameDoesNoHarm) {
    // Joins first and without the proxy, so it has id 1 and the client to be cut has id 2. It is
    // not in the fixture's list, so Step does not update it and each loop must.
    TestClient direct;
    ASSERT_TRUE(direct.Connect(Tcp(server.Port())));
    ASSERT_TRUE(PumpUntil([&] { return direct.connects == 1 && server.GetClientCount() == 1; },
                          [&] {
                              server.Update();
                              direct.Update();
                          }));
    // 3 bytes of header, 4 of type and length, then 1000 of body: cut after 500.
    ByteProxy proxy(server.Port(), ByteProxy::Mode::CutAfter, 500);
    TestClient& cut = JoinThrough(proxy);
    ASSERT_TRUE(PumpUntil([&] { return server.GetClientCount() == 2; }, [&] { Step(proxy); }));
    ASSERT_TRUE(cut.Send(BlobMessage(Pattern(1000))));
    ASSERT_TRUE(PumpUntil(
        [&] { return proxy.IsCut() && server.disconnected.size() == 1 && cut.disconnects == 1; },
        [&] {
            Step(proxy);
            direct.Update();
        }));
    // Pumps on for a while, so that a second disconnect report or a late message would show up in
    // the checks below.
    PumpFor(20, [&] {
        Step(proxy);
        direct.Update();
    });
    EXPECT_EQ(server.disconnected, (std::vector<int>{2}));
    EXPECT_TRUE(server.received.empty()); // half a frame is never a message
    EXPECT_EQ(server.GetClientCount(), 1);
    // The other client is untouched.
    ASSERT_TRUE(direct.Send(BlobMessage({1, 2, 3})));
    // Step is still needed although this client bypasses the proxy, because Step makes the
    // server's echo.
    EXPECT_TRUE(PumpUntil([&] { return direct.received.size() == 1; },
                          [&] {
                              Step(proxy);
                              direct.Update();
                          }));
}
