// netplay: one headless process of a network game on loopback, for tests across processes.
//
//   netplay host --announce-port N --port-file PATH --digest PATH --seconds S [--script EVENTS]
//   netplay join (--port N | --listed) --announce-port N --name NAME --digest PATH --seconds S
//                [--script EVENTS]
//   netplay selftest PATH-OF-A-WORK-FOLDER
//   netplay gametest PATH-OF-QUORVANE PATH-OF-ITS-RUNTIME-FOLDER PATH-OF-A-WORK-FOLDER
//   netplay endtest timelimit|hives PATH-OF-QUORVANE PATH-OF-ITS-RUNTIME-FOLDER
//   PATH-OF-A-WORK-FOLDER
//
// Everything binds 127.0.0.1 and announces on 127.255.255.255. EVENTS is a comma list of
// "milliseconds:event", each due that long after the one before: the host knows start, pause,
// resume and end; a client knows order (its walkers to 3000,3000), chat TEXT and "await screen
// N"; both know "await file PATH" (holds the script until the file exists) and quit. Each process
// rewrites its digest (its objects, screen, chat lines and counters) every 200 ms and at exit, so a
// killed one leaves its last state. selftest runs a host and four clients and checks their digests;
// gametest runs the real program as a host and a client (each a scripted run, app/ScriptedRun.h)
// and checks theirs.

#include "tools/netplay/Netplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    NetplayOptions options;
    if (argc < 2) {
        std::fprintf(stderr, "usage: netplay host|join|selftest ...\n");
        return 2;
    }
    options.mode = argv[1];
    if (options.mode == "gametest")
        return argc == 5 ? RunGameTest(argv[2], argv[3], argv[4]) : 2;
    if (options.mode == "endtest")
        return argc == 6 ? RunEndTest(argv[2], argv[3], argv[4], argv[5]) : 2;
    for (int index = 2; index < argc; ++index) {
        const std::string option = argv[index];
        const bool hasValue = index + 1 < argc;
        if (option == "--listed")
            options.listed = true;
        else if (option == "--port" && hasValue)
            options.port = uint16_t(std::atoi(argv[++index]));
        else if (option == "--announce-port" && hasValue)
            options.announcePort = uint16_t(std::atoi(argv[++index]));
        else if (option == "--port-file" && hasValue)
            options.portFile = argv[++index];
        else if (option == "--digest" && hasValue)
            options.digest = argv[++index];
        else if (option == "--name" && hasValue)
            options.name = argv[++index];
        else if (option == "--seconds" && hasValue)
            options.seconds = std::atoi(argv[++index]);
        else if (option == "--script" && hasValue)
            options.script = argv[++index];
        else if (options.mode == "selftest")
            options.workFolder = option;
        else {
            std::fprintf(stderr, "netplay: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (options.mode == "host")
        return RunHost(options);
    if (options.mode == "join")
        return RunClient(options);
    if (options.mode == "selftest")
        return RunSelfTest(argv[0], options.workFolder);
    return 2;
}
