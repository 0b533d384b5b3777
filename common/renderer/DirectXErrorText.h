#pragma once
// Readable text for a graphics result code, as the renderer's error records log it.

#include "platform/graphics/Result.h"

// "Unrecognized error value." for a code outside the table.
const char* DirectXErrorToString(platform::HResult result);
