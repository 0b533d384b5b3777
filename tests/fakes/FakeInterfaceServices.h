/*
 * The constructor passes this object to SetInterfaceServices and the destructor passes null, so it
 * has to live as long as the code under test that uses the services. Queries answer from public
 * fields the test fills in beforehand; actions only add to public vectors or raise a counter,
 * which the test reads afterwards.
 */
#pragma once
// The interface's services as a test sets them: texts from a table, the console, chat, redraws
// and button commands recorded, bitmaps handed out by name.

#include "ui/InterfaceServices.h"

#include <map>
#include <string>
#include <vector>

class FakeInterfaceServices : public InterfaceServices {
public:
    FakeInterfaceServices() { SetInterfaceServices(this); }
    ~FakeInterfaceServices() override { SetInterfaceServices(nullptr); }

    // A null key is looked up as the empty string, and a missing key gives "" rather than null.
    // The pointer stays valid only until that table entry is changed or erased.
    const char* GetString(const char* key) override {
        const auto it = mStrings.find(key ? key : "");
        return it == mStrings.end() ? "" : it->second.c_str();
    }
    void ExecuteConsoleCommand(const char* line) override { mConsoleLines.emplace_back(line); }
    void SendChatLine(const char* text) override { mChatLines.emplace_back(text); }
    uint32_t GetInputMode() const override { return mInputMode; }
    int32_t GetScreenWidth() const override { return mScreenWidth; }
    void Invalidate() override { ++mInvalidations; }
    void OnInterfaceButton(uint32_t commandId) override { mButtonCommands.push_back(commandId); }
    Surface* GetBitmap(const char* fileName) override {
        const auto it = mBitmaps.find(fileName ? fileName : "");
        // Recorded whether or not the name is known, so a test also sees requests that got null.
        mBitmapRequests.emplace_back(fileName ? fileName : "");
        return it == mBitmaps.end() ? nullptr : it->second;
    }
    BitmapFont* GetInterfaceFont() override { return mFont; }

    std::map<std::string, std::string> mStrings;
    std::map<std::string, Surface*> mBitmaps;
    std::vector<std::string> mBitmapRequests;
    std::vector<std::string> mConsoleLines, mChatLines;
    std::vector<uint32_t> mButtonCommands;
    uint32_t mInputMode = 2;
    int32_t mScreenWidth = 640;
    int mInvalidations = 0;
    BitmapFont* mFont = nullptr;
};
