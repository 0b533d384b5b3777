#pragma once
// The three modes of the netplay tool (see main.cpp).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct NetplayOptions {
    std::string mode;
    bool listed = false;
    uint16_t port = 0;
    uint16_t announcePort = 0;
    std::string portFile;
    std::string digest;
    std::string name = "Player";
    int seconds = 10;
    std::string script;
    std::string workFolder = ".";
};

// "500:start,400:chat hi" as (milliseconds after the previous event, event) pairs.
std::vector<std::pair<uint32_t, std::string>> ParseScript(const std::string& script);

int RunHost(const NetplayOptions& options);
int RunClient(const NetplayOptions& options);
int RunSelfTest(const char* self, const std::string& workFolder);
// The real program as host and client (NetplayGameTest.cpp).
int RunGameTest(const char* program, const std::string& gameFolder, const std::string& work);
// The end of a network game in the real program: "timelimit" or "hives" (NetplayEndTest.cpp).
int RunEndTest(const char* which, const char* program, const std::string& gameFolder,
               const std::string& work);
