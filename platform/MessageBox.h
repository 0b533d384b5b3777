#pragma once
// Message boxes for errors the user must see. The text always goes to stderr; a box appears
// only when there is a display to show it on, so a run in a terminal or under CI never waits
// for a click that cannot come.

namespace platform {

enum class MessageBoxIcon { Exclamation, Information };

void ShowMessageBox(const char* text, const char* title, MessageBoxIcon icon);

// Receives every box in place of the on-screen one; tests use it to see what was shown.
using MessageBoxSink = void (*)(const char* text, const char* title);
void SetMessageBoxSink(MessageBoxSink sink); // null restores the on-screen box

} // namespace platform
