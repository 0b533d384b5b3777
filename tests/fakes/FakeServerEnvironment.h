#pragma once
// A server environment whose tick count the test sets, so that camera deadlines and clock steps
// come out exact, and that keeps the chat lines it is given; everything else keeps the defaults
// (flat ground, no terrain).

#include "server/ServerEnvironment.h"

#include <string>
#include <vector>

class FakeServerEnvironment : public ServerEnvironment {
public:
    uint32_t GetTickCount() const override { return mTicks; }
    void AddChatText(const char* text) override { mChat.emplace_back(text ? text : ""); }

    uint32_t mTicks = 100000;
    std::vector<std::string> mChat;
};
