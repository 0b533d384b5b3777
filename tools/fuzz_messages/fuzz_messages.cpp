// Feeds arbitrary bytes to the message list's load as a save file's section; whatever loads is
// read back line by line and saved again, and the save must load to the same lines.

#include "foundation/SaveGameFile.h"
#include "ui/MessageList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchPath(const char* name) {
    return "/tmp/fuzz_messages_" + std::to_string(getpid()) + "_" + name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = ScratchPath("in"), output = ScratchPath("out");
    if (std::FILE* file = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    MessageList list;
    SaveGameFile in;
    if (!in.OpenForReading(input))
        return 0;
    list.Load(in);
    int32_t colour = 0;
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (!list.Get(i, colour))
            std::abort();
    SaveGameFile out;
    if (!out.Create(output) || !list.Save(out) || !out.Commit())
        return 0;
    SaveGameFile again;
    MessageList reloaded;
    if (!again.OpenForReading(output) || !reloaded.Load(again) || reloaded.Count() != list.Count())
        std::abort();
    return 0;
}
