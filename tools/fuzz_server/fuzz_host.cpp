// Feeds arbitrary game messages to the host as if two joined clients (connections 1 and 2) and a
// stranger (connection 3) had sent them. Each message's first byte picks the sender; the host
// must refuse or act within its records, whatever arrives.

#include "foundation/Buffer.h"
#include "server/HostSession.h"
#include "server/NetGlue.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "tools/fuzz_server/FuzzWorld.h"
#include "world/ObjectDatabase.h"

namespace {

class FuzzEnvironment : public ServerEnvironment {
public:
    int32_t GetNumberOfArmies() const override { return 3; }
    bool IsNetworked() const override { return true; }
};

class FuzzShell : public HostShell {
public:
    gamemsg::Settings GetSettings() const override { return {"Fuzz.kav", 3, 0, 0, 0}; }
    bool IsLobbyShown() const override { return mLobby; }
    bool mLobby = true;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjectDatabase objects;
    BuildFuzzWorld(objects, true);
    FuzzEnvironment environment;
    RealServer server(&objects, &environment);
    server.Start();
    server.AddPlayer(1, -1, "Host");
    NetGlue glue;
    glue.Init("Host", "Fuzz");
    FuzzShell shell;
    HostSession session(server, glue, shell);
    session.HandleMessage(*gamemsg::Build(gamemsg::Join{"First"}), 1);
    session.HandleMessage(*gamemsg::Build(gamemsg::Join{"Second"}), 2);
    for (std::vector<uint8_t>& bytes : SplitMessages(data, size)) {
        if (bytes.empty())
            continue;
        const int32_t sender = 1 + bytes[0] % 3;
        shell.mLobby = (bytes[0] & 0x80) != 0;
        Buffer message(bytes.data() + 1, bytes.size() - 1);
        session.HandleMessage(message, sender);
    }
    session.PlayerDropped(2);
    session.EndNetworkGame(0);
    return 0;
}
