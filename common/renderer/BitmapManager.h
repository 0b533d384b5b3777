#pragma once
// Every 2D picture the front end and the interface blit: loaded on the first request and shared
// by every later request for the same base name. Across a device rebuild each picture keeps its
// Surface object and gets a new display surface.

#include "foundation/Filename.h"
#include "foundation/Mapping.h"
#include "foundation/String.h"

class Surface;

class BitmapManager : public Mapping<String, Surface*> {
public:
    BitmapManager() = default;
    ~BitmapManager() override;

    // The surface for the base name, loaded on first use. A file that cannot be
    // loaded still gives a surface, without a display surface; callers test IsValid().
    Surface* Get(const Filename& name, bool videoMemory = false);
    // Removes the pair that holds this surface and destroys the surface; false when not held.
    bool Release(Surface* surface);
    void ReleaseAll();
    void ReleaseSurfaces();
    int ReloadAll();
};
