#pragma once
// A single-player host of armies 1 and 2 with a scenario's script attached, for the tests that
// run a built scenario's script.

#include "server/ScenarioScript.h"
#include "server/ServerScriptGame.h"
#include "tests/server/ServerTestSupport.h"
#include "world/ObjectDatabase.h"

struct ScriptHost {
    ScriptHost(ObjectDatabase& objects, ScenarioScript& script) : server(&objects, &environment) {
        server.AddPlayer(1, -1, "me");
        server.SetUpPlayers(2);
        script.Attach(&game);
    }
    StepLog log;
    SpyEnvironment environment{log};
    RealServer server;
    ServerScriptGame game{server};
};
