#pragma once
// Deferred 3D settings: a setting made with Apply::Deferred goes into a pending copy of the
// state and waits for the commit; an immediate one changes the state in effect (and the pending
// copy, so that the commit does not undo it).

#include "platform/audio/AudioTypes.h"

#include <cstdint>

namespace platform::audio {

// True when the setting took effect at once, so the caller recomputes what depends on it.
template <typename State, typename Setter>
bool ApplyOrDefer(State& current, State& pending, uint32_t& pendingFields, uint32_t field,
                  Apply apply, Setter setter) {
    if (apply == Apply::Deferred) {
        if (!pendingFields)
            pending = current;
        setter(pending);
        pendingFields |= field;
        return false;
    }
    setter(current);
    if (pendingFields)
        setter(pending);
    return true;
}

} // namespace platform::audio
