#pragma once
// Result codes of the movie layer. They share the graphics layer's HResult: 0 and small
// positive values are successes (some of them carry news, such as the end of the stream),
// failures have the top bit set.

#include "platform/graphics/Result.h"

namespace platform::movie {

constexpr HResult S_OK = 0;
constexpr HResult S_FALSE = 1;

// Successes that tell the caller something.
constexpr HResult MS_S_PENDING = 0x00040001u;
constexpr HResult MS_S_NOUPDATE = 0x00040002u;
constexpr HResult MS_S_ENDOFSTREAM = 0x00040003u;

// Generic failures.
constexpr HResult E_NOTIMPL = 0x80004001u;
constexpr HResult E_NOINTERFACE = 0x80004002u;
constexpr HResult E_POINTER = 0x80004003u;
constexpr HResult E_FAIL = 0x80004005u;
constexpr HResult E_OUTOFMEMORY = 0x8007000Eu;
constexpr HResult E_INVALIDARG = 0x80070057u;
constexpr HResult CO_E_NOTINITIALIZED = 0x800401F0u;

// Streaming failures.
constexpr HResult MS_E_SAMPLEALLOC = 0x80040401u;
constexpr HResult MS_E_PURPOSEID = 0x80040402u;
constexpr HResult MS_E_NOSTREAM = 0x80040403u;
constexpr HResult MS_E_INCOMPATIBLE = 0x80040405u;
constexpr HResult MS_E_NOTINIT = 0x80040407u;
constexpr HResult MS_E_SOURCEALREADYDEFINED = 0x80040408u;
constexpr HResult MS_E_INVALIDSTREAMTYPE = 0x80040409u;
constexpr HResult MS_E_NOTRUNNING = 0x8004040Au;

// Movie file failures.
constexpr HResult VFW_E_NOT_FOUND = 0x80040216u;           // no such file
constexpr HResult VFW_E_INVALID_FILE_FORMAT = 0x8004022Fu; // not a movie we can read
constexpr HResult VFW_E_UNSUPPORTED_STREAM = 0x80040265u;  // a video layout we do not decode
constexpr HResult VFW_E_FILE_TOO_SHORT = 0x8004024Du;      // a chunk runs past the file's end

// The symbolic name of a code ("MS_S_ENDOFSTREAM"), or "UNKNOWN"; for logs and test messages.
const char* MovieResultName(HResult r);

} // namespace platform::movie
