#pragma once
// The main loop: window messages, then one application frame, until the quit screen.

#include <cstdint>
#include <functional>

void MainLoop();
// One pass of the loop: the window's messages, one frame and the hook. Code that waits inside
// a frame (a join waiting for its host) runs these.
void RunLoopPass();
// Dispatches every pending window message.
void PumpMessages();
// How many key and mouse messages PumpMessages has dispatched since the program started.
uint32_t GetInputMessageCount();
// Drops pending mouse messages, then pending key messages, without acting on them.
void FlushInputMessages();
// Ends the main loop the normal way: the quit screen becomes current and stays so, whatever
// else asks for a screen in the same frame.
void RequestQuit();

// Called after every frame with the frame count; tests drive the program through it (inject
// input, look at the state, ask to quit). Null removes it.
using MainLoopHook = std::function<void(uint32_t frame)>;
void SetMainLoopHook(MainLoopHook hook);
const MainLoopHook& GetMainLoopHook();
