/*
 * Carries one string behind the base message's own data. WriteTo and the reading constructor both
 * handle the base part first and the text second, and that order must stay matched.
 */
#pragma once
// The one message netcheck exchanges: a line of text.

#include "net/CommBuffer.h"
#include "net/NetMessage.h"

#include <memory>

class TextMessage : public NetMessage {
public:
    static constexpr uint16_t kType = 3002;

    explicit TextMessage(const char* text) : NetMessage(kType), mText(text) {}
    TextMessage(uint8_t channel, std::unique_ptr<NetAddress> sender, CommBuffer& buffer)
        : NetMessage(channel, std::move(sender), buffer) {
        // A failed base read skips the string and leaves the message invalid, which makes Create
        // return null.
        mValid = mValid && buffer.ReadString(mText);
    }
    bool WriteTo(CommBuffer& buffer) const override {
        return NetMessage::WriteTo(buffer) && buffer.WriteString(mText);
    }
    const String& GetText() const { return mText; }

    static std::unique_ptr<NetMessage> Create(uint8_t channel, std::unique_ptr<NetAddress> sender,
                                              CommBuffer& buffer) {
        auto message = std::make_unique<TextMessage>(channel, std::move(sender), buffer);
        return message->IsValid() ? std::move(message) : nullptr;
    }

private:
    String mText;
};
