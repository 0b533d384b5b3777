#pragma once
// The component runtime the movie objects are created through: a caller initialises it once
// per user (the calls nest), and a movie stream can only be created while it is initialised.

#include "platform/movie/MovieResult.h"

namespace platform::movie {

class MultiMediaStream;

// S_OK for the first initialisation, S_FALSE for a nested one. The argument is reserved.
HResult CoInitialize(void* reserved);
void CoUninitialize();
bool IsComInitialized();

// Makes a new, uninitialised multimedia stream; CO_E_NOTINITIALIZED outside CoInitialize.
HResult CreateMultiMediaStream(MultiMediaStream** out);

} // namespace platform::movie
