/*
 * Declares a reference-counted palette and clipper. The palette stores 256 entries whatever its
 * capability bits say; the bits decide how many of them block reads and writes may reach.
 */
#pragma once
// The two small display objects: a palette of 16 or 256 entries and a clipper tied to a window.

#include "platform/graphics/DrawTypes.h"
#include "platform/graphics/RefCounted.h"
#include "platform/graphics/Result.h"

#include <array>

struct SDL_Window;

namespace platform {

class DrawPalette : public RefCounted {
public:
    explicit DrawPalette(std::uint32_t caps);
    ~DrawPalette() override;

    HResult GetEntries(std::uint32_t flags, std::uint32_t base, std::uint32_t count,
                       PaletteEntry* out) const;
    HResult SetEntries(std::uint32_t flags, std::uint32_t base, std::uint32_t count,
                       const PaletteEntry* entries);
    std::uint32_t Caps() const { return caps_; }
    std::uint32_t Size() const { return (caps_ & DDPCAPS_4BIT) ? 16u : 256u; }
    // The mask keeps the index inside the array, so 256 reads entry 0. Size() is not consulted
    // here.
    const PaletteEntry& Entry(std::uint32_t i) const { return entries_[i & 255]; }

private:
    std::uint32_t caps_;
    std::array<PaletteEntry, 256> entries_{};
};

class DrawClipper : public RefCounted {
public:
    DrawClipper();
    ~DrawClipper() override;
    HResult SetHWnd(std::uint32_t flags, SDL_Window* window);
    HResult GetHWnd(SDL_Window** window) const;

private:
    // A plain pointer: the clipper neither creates nor destroys the window.
    SDL_Window* window_ = nullptr;
};

} // namespace platform
