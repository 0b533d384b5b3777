#pragma once
// Releases a graphics-layer interface the renderer holds and forgets it.

template <typename T>
void ReleaseInterface(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}
