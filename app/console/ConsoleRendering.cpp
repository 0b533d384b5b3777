// Console commands that inspect and switch the renderer's own state.
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsoleSupport.h"
#include "common/renderer/TextureManager.h"
#include "foundation/Debugger.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <string>

namespace console {

bool ZBuffer() {
    if (RefusedWhenNetworked())
        return false;
    // The switch runs through InScene, so a scene that this call opens is also closed again. Any
    // state other than ZBufferOn becomes ZBufferOn.
    InScene([] {
        RenderStates& states = gRenderer.mRenderStates;
        states.SetZBuffer(states.mZBuffer == ZBufferOn ? ZBufferOff : ZBufferOn);
    });
    return true;
}

bool TextureMemory() {
    uint32_t total = 0, free = 0;
    // A failed query is reported in the log, yet the command still returns true, since it was
    // understood and run.
    if (gRenderer.GetAvailableVidMem(total, free, 0))
        gDebugger << "total = " << total << ", free = " << free << '\n' << std::flush;
    else
        gDebugger << "*** error getting texture memory info" << '\n' << std::flush;
    gDebugger.Flush();
    return true;
}

bool ListTextures() {
    const char* name = NextConsoleWord();
    if (!name)
        return false;
    // The word "tex" gives "tex.txt", and mode "w" replaces an existing file of that name. A
    // missing word returns before any file is touched.
    FILE* file = platform::OpenFile(std::string(name) + ".txt", "w");
    if (!file)
        return false;
    std::fputs("Current list of textures\n========================\n", file);
    // Without a texture manager the file is still written and holds just the heading.
    if (const TextureManager* textures = gRenderer.mTextureManager)
        for (auto it = textures->Begin(); !it.IsAtEnd(); ++it)
            std::fprintf(file, "%s\n", textures->GetAt(it)->mKey.GetText());
    std::fclose(file);
    return true;
}

} // namespace console
