#pragma once
// The frame's draw callbacks have landed; this name only forwards to them.

#include "app/FrameDrawCallbacks.h"
