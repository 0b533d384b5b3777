// Loads message-list save sections and builds the message log from what loaded: the first byte
// picks the window's resolution and the scrolling, the next 16 are character widths for the
// word-wrap rule, the rest is the section.

#include "foundation/SaveGameFile.h"
#include "platform/DebugOutput.h"
#include "ui/InterfaceServices.h"
#include "ui/MessageList.h"
#include "ui/MessageLogPane.h"
#include "ui/WordWrap.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void Quiet(const char*) {}

class NoServices : public InterfaceServices {
public:
    const char* GetString(const char*) override { return ""; }
    void ExecuteConsoleCommand(const char*) override {}
    void SendChatLine(const char*) override {}
    uint32_t GetInputMode() const override { return 2; }
    int32_t GetScreenWidth() const override { return 640; }
    void Invalidate() override {}
    void OnInterfaceButton(uint32_t) override {}
    Surface* GetBitmap(const char*) override { return nullptr; }
    BitmapFont* GetInterfaceFont() override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/qv-fuzz-messagelog-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    std::filesystem::current_path(pattern);
    platform::SetDebugOutputSink(&Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kWidths = 16;
    if (size < 1 + kWidths)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* widths = data + 1;
    if (FILE* file = std::fopen("save.bin", "wb")) {
        std::fwrite(data + 1 + kWidths, 1, size - 1 - kWidths, file);
        std::fclose(file);
    }
    MessageList messages;
    SaveGameFile save;
    if (save.OpenForReading("save.bin"))
        messages.Load(save);

    // The rows as the log makes them, one pixel a character, then scrolled both ways.
    NoServices services;
    InfoFrame frame = InfoFrame::ForScreenWidth(mode & 1 ? 640 : 320);
    MessageLogPane pane(&frame, &messages, services);
    for (int step = 0; step < 6; ++step) {
        const int32_t d = (mode >> (step % 7 + 1)) & 1 ? 32 : -32;
        pane.Scroll(d, d, true);
        pane.Draw(nullptr, 0, 0);
        const int32_t rows = int32_t(pane.GetRows().size());
        if (pane.GetFirstShownRow() < 0 || (rows > 0 && pane.GetFirstShownRow() >= rows))
            std::abort();
        messages.Add(nullptr, step - 1);
    }

    // The wrap rule with odd widths (zero, or wider than the line): every line has a character,
    // and the lines hold the text's non-space characters in order.
    const CharWidthFunction charWidth = [widths](unsigned char c) {
        return int32_t(widths[c % kWidths]);
    };
    for (uint32_t i = 0; i < messages.Count(); ++i) {
        int32_t colour = 0;
        const std::string text = messages.Get(i, colour);
        std::string joined;
        for (const std::string& line : WrapText(text.c_str(), int32_t(mode % 40), charWidth)) {
            if (line.empty() && !text.empty())
                std::abort();
            joined += line;
        }
        std::string kept, expected;
        for (char c : joined)
            if (!std::isspace(static_cast<unsigned char>(c)))
                kept += c;
        for (char c : text)
            if (!std::isspace(static_cast<unsigned char>(c)))
                expected += c;
        if (kept != expected)
            std::abort();
    }
    return 0;
}
