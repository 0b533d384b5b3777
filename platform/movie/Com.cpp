/*
 * Counts nested initialisations in one global and refuses to create a movie stream while that
 * count is zero.
 */
#include "platform/movie/Com.h"

#include "platform/movie/MultiMediaStream.h"

namespace platform::movie {

namespace {
int gInitializations = 0;
} // namespace

HResult CoInitialize(void*) {
    return gInitializations++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // A surplus call is ignored; a negative count would make a later CoInitialize leave the
    // runtime uninitialised.
    if (gInitializations > 0)
        --gInitializations;
}

bool IsComInitialized() {
    return gInitializations > 0;
}

HResult CreateMultiMediaStream(MultiMediaStream** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsComInitialized())
        return CO_E_NOTINITIALIZED;
    *out = new MultiMediaStream();
    return S_OK;
}

} // namespace platform::movie
