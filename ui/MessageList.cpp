/*
 * Keeps the lines in one growing vector, with mFirstLive marking where those still shown over the
 * view begin. The mark only moves forward, so a line that has left the view stays readable through
 * Get but is not live again. Save and Load carry text and colour but no expiry.
 */
#include "ui/MessageList.h"

#include "foundation/SaveGameFile.h"
#include "platform/Ticks.h"

#include <utility>

void MessageList::Add(const char* text, int32_t colourIndex) {
    mMessages.push_back(
        {text ? text : "", platform::GetTickCount() + kLiveMilliseconds, colourIndex});
    // A fourth live line pushes out the oldest, even before its five seconds are up.
    if (Count() - mFirstLive > kMaxLive)
        ++mFirstLive;
}

uint32_t MessageList::LiveCount() {
    const uint32_t now = platform::GetTickCount();
    // Lines are appended in time order, so the first one not yet expired ends the scan.
    while (mFirstLive < Count() && !platform::TickReached(mMessages[mFirstLive].expiry, now))
        ++mFirstLive;
    return Count() - mFirstLive;
}

const char* MessageList::GetLive(uint32_t i, int32_t& colourIndex) const {
    return Get(mFirstLive + i, colourIndex);
}

const char* MessageList::Get(uint32_t i, int32_t& colourIndex) const {
    if (i >= Count())
        return nullptr;
    colourIndex = mMessages[i].colourIndex;
    return mMessages[i].text.c_str();
}

bool MessageList::Save(SaveGameFile& file) const {
    bool written = file.WriteI32(static_cast<int32_t>(Count()));
    for (const Message& message : mMessages)
        written = written && file.WriteI32(static_cast<int32_t>(message.text.size())) &&
                  file.Write(message.text.data(), message.text.size()) &&
                  file.WriteI32(message.colourIndex);
    return written;
}

bool MessageList::Load(SaveGameFile& file) {
    int32_t count = 0;
    if (!file.ReadI32(count))
        return false;
    if (count < 0) {
        file.Fail("message count below zero");
        return false;
    }
    const uint32_t loadTick = platform::GetTickCount();
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        if (!file.ReadI32(length))
            return false;
        // Checked before the resize, so a corrupt length cannot ask for a huge buffer.
        if (length < 0 || length > kMaxSavedLength) {
            file.Fail("message length out of range");
            return false;
        }
        Message message;
        message.text.resize(static_cast<size_t>(length));
        if (!file.Read(message.text.data(), message.text.size()) ||
            !file.ReadI32(message.colourIndex))
            return false;
        message.expiry = loadTick + kLiveMilliseconds;
        mMessages.push_back(std::move(message));
    }
    // Moves the mark past the loaded lines, which keeps them all out of the view.
    mFirstLive = Count();
    return true;
}
