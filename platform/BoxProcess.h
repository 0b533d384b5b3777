#pragma once
// Runs a blocking message box in a child process of its own, so the program can still end while
// the box shows: a quit request (a signal, or a close of the main window) ends the child and
// everything it started, and the caller goes on to quit the normal way.

namespace platform {

enum class MessageBoxIcon;

using BoxShower = void (*)(const char* text, const char* title, MessageBoxIcon icon);
using QuitRequested = bool (*)();

enum class BoxEnd { Dismissed, EndedByQuit, NoChild };

// Shows the box through show in a child and waits for it, asking quitRequested every few
// milliseconds. NoChild: the child could not be started and nothing was shown.
BoxEnd RunBoxInChild(BoxShower show, const char* text, const char* title, MessageBoxIcon icon,
                     QuitRequested quitRequested);

} // namespace platform
