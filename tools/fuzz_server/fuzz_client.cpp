// Feeds arbitrary game messages from the host to a client proxy that has joined as player 2 and
// sees the game screen; every message must be applied or refused without harm, and the world
// must still tick afterwards.

#include "foundation/Buffer.h"
#include "server/FakeServer.h"
#include "server/NetGlue.h"
#include "tools/fuzz_server/FuzzWorld.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"

namespace {

class FuzzShell : public ClientShell {
public:
    int32_t GetScreen() const override { return mScreen; }
    void SetScreen(int32_t screen) override {
        if (screen != kError) // keep reading after a refusal
            mScreen = screen;
    }
    int32_t mScreen = kGame;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjectDatabase objects;
    BuildFuzzWorld(objects, false);
    NetGlue glue;
    glue.Init("Client", nullptr);
    FuzzShell shell;
    FakeServer server(&objects, glue, shell);
    server.Start();
    server.HandleMessage(*gamemsg::Build(gamemsg::PlayerOnly{gamemsg::kPlayerNumber, 2}), -1);
    for (std::vector<uint8_t>& bytes : SplitMessages(data, size)) {
        Buffer message(bytes.data(), bytes.size());
        server.HandleMessage(message, -1);
    }
    server.Update(0.05f);
    for (GameThing* object : objects.GetAllObjects())
        server.RemoveObject(object->s.mPlayerId, object->s.mId);
    server.Update(0.05f);
    return 0;
}
