#pragma once
// Every chat and status line of the current game, oldest first. The newest are shown over the
// view for five seconds, at most three at a time; all stay for the message log and the save.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SaveGameFile;

class MessageList {
public:
    static constexpr uint32_t kLiveMilliseconds = 5000;
    static constexpr uint32_t kMaxLive = 3;
    // A saved text longer than this is refused as corrupt.
    static constexpr int32_t kMaxSavedLength = 983;

    // colourIndex: the sender's player number, -1 for the interface's own colour.
    void Add(const char* text, int32_t colourIndex);
    // The lines shown over the view now; lines that expired never come back.
    uint32_t LiveCount();
    // Null when out of range; a line added without text has the empty text.
    const char* GetLive(uint32_t i, int32_t& colourIndex) const;
    const char* Get(uint32_t i, int32_t& colourIndex) const;
    uint32_t Count() const { return static_cast<uint32_t>(mMessages.size()); }

    // Loaded lines go to the log only; none is shown over the view.
    bool Save(SaveGameFile& file) const;
    // False on a short read or a corrupt record, keeping the lines read before it.
    bool Load(SaveGameFile& file);

private:
    struct Message {
        std::string text;
        uint32_t expiry = 0; // tick count
        int32_t colourIndex = -1;
    };

    std::vector<Message> mMessages;
    uint32_t mFirstLive = 0;
};
