#pragma once
// Shared by the world tests: an object that records its messages, little-endian record
// builders, a log capture and a database fixture with a stand-in server front installed.

#include "foundation/Buffer.h"
#include "tests/foundation/ContainerTestLog.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/WorldLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// A GameThing that remembers the ids it was sent and can act on 137.
class ProbeThing : public GameThing {
public:
    ProbeThing() = default;
    ProbeThing(const ProbeThing& other) : GameThing(other) {}
    GameThing* Clone() const override { return new ProbeThing(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        mReceived.push_back(id);
        if (id == MsgRemoved && mOnRemoved)
            mOnRemoved();
        return GameThing::HandleMessage(id, arg1, arg2);
    }
    int CountOf(int id) const { return int(std::count(mReceived.begin(), mReceived.end(), id)); }

    std::vector<int> mReceived;
    std::function<void()> mOnRemoved;
};

// Little-endian bytes, as records and saves hold them.
class Bytes {
public:
    Bytes& U8(uint8_t v) {
        mData.push_back(char(v));
        return *this;
    }
    Bytes& U32(uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            U8(uint8_t(v >> shift));
        return *this;
    }
    Bytes& I32(int32_t v) { return U32(uint32_t(v)); }
    Bytes& F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Bytes& Vec(const Vector3& v) { return F32(v.x).F32(v.y).F32(v.z); }
    Bytes& Text(const std::string& text) {
        mData += text;
        return U8(0);
    }
    // A fixed field of `size` bytes, zero-filled.
    Bytes& Field(const std::string& text, size_t size = 32) {
        std::string field = text.substr(0, size);
        field.resize(size, '\0');
        mData += field;
        return *this;
    }
    Bytes& Raw(const std::string& bytes) {
        mData += bytes;
        return *this;
    }
    const std::string& str() const { return mData; }
    size_t size() const { return mData.size(); }

private:
    std::string mData;
};

// What a message handler wrote into a buffer.
inline std::string WrittenBy(GameThing& object, int id, uint16_t capacity = 4096) {
    Buffer buffer(capacity);
    object.HandleMessage(id, reinterpret_cast<intptr_t>(&buffer), 0);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
}

// Whether the object answers the frame's second pass (the server's message 69) with nothing,
// leaving its saved and sent records as they were.
inline ::testing::AssertionResult AnswersSecondPassWithNothing(GameThing& object) {
    constexpr int kSecondPass = 69;
    const std::string saved = WrittenBy(object, MsgWriteState);
    const std::string sent = WrittenBy(object, MsgWriteNetworkState);
    float elapsed = 0.05f;
    if (const int answer =
            object.HandleMessage(kSecondPass, reinterpret_cast<intptr_t>(&elapsed), 0))
        return ::testing::AssertionFailure() << "answered " << answer;
    if (WrittenBy(object, MsgWriteState) != saved)
        return ::testing::AssertionFailure() << "its saved record changed";
    if (WrittenBy(object, MsgWriteNetworkState) != sent)
        return ::testing::AssertionFailure() << "its sent record changed";
    return ::testing::AssertionSuccess();
}

// The log capture of the container tests, with a search.
class WorldLogCapture : public ContainerTestLog {
public:
    bool Contains(const std::string& text) const {
        return GetText().find(text) != std::string::npos;
    }
};

// A server front whose broadcasts the tests read.
class RecordingServerFront : public StandaloneServerFront {
public:
    using StandaloneServerFront::StandaloneServerFront;
    void Broadcast(std::unique_ptr<Buffer> message) override {
        mMessages.emplace_back(reinterpret_cast<const char*>(message->GetData()),
                               message->GetOffset());
        StandaloneServerFront::Broadcast(std::move(message));
    }
    void ReplicateObjectMessage(GameThing* object, int message, intptr_t arg1,
                                intptr_t arg2) override {
        mReplicated.push_back({object ? object->s.mId : 0, message, arg1, arg2});
    }
    struct Replicated {
        int32_t id;
        int message;
        intptr_t arg1, arg2;
        bool operator==(const Replicated&) const = default;
    };
    std::vector<std::string> mMessages;
    std::vector<Replicated> mReplicated;
};

// A database with its own server front installed for the test's length.
class WorldFixture : public ::testing::Test {
protected:
    WorldFixture() : mServer(&mObjects) { SetServerFront(&mServer); }
    ~WorldFixture() override { SetServerFront(nullptr); }

    // A probe at a position with an id, added to the database.
    ProbeThing* AddProbe(int32_t id, const Vector3& position = Vector3::Zero()) {
        auto* probe = new ProbeThing;
        probe->s.mId = id;
        probe->SetPosition(position);
        EXPECT_TRUE(mObjects.AddObject(probe));
        return probe;
    }
    std::vector<int32_t> AllIds() const {
        std::vector<int32_t> ids;
        for (const GameThing* object : mObjects.GetAllObjects())
            ids.push_back(object->s.mId);
        return ids;
    }

    ObjectDatabase mObjects;
    RecordingServerFront mServer;
};
