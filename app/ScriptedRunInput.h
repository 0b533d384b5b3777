#pragma once
// The player's input of a scripted run: key names with modifiers, typed text and mouse events,
// each turned into the steps the desktop would send, one step a frame.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScriptKey {
    uint8_t scanCode = 0;
    bool extended = false;
    uint16_t modifiers = 0; // platform's kInject bits
};

// "a", "f1", "grave", "ctrl+a", "shift+ctrl+f1", ...; false for a name no key has.
bool ParseScriptKey(const std::string& name, ScriptKey& key);

// One thing the desktop sends, run no sooner than `afterMs` milliseconds of the run's clock
// (real, or the frames' steps under a stepped clock) after the step before it and never in the
// same frame.
struct InputStep {
    uint32_t afterMs = 0;
    std::function<void()> send;
};

// The steps of an input event ("key", "press", "release", "type", "click", "rclick",
// "dclick", "drag", "rdrag", "move"); `rest` is the line after the verb. False when the verb
// is not an input event or its words cannot be read.
bool MakeInputSteps(const std::string& verb, const std::vector<std::string>& words,
                    const std::string& rest, std::vector<InputStep>& steps);
