#include "platform/graphics/Presenter.h"

#include "platform/graphics/GraphicsEnvironment.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

Presenter::~Presenter() = default;

namespace {
// The window surface should be plain memory: our pixels are already final, and a GL-backed
// framebuffer would only add a driver. An environment setting still wins.
void PreferPlainFramebuffer() {
    static const bool once = SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    (void)once;
}

// Every 16-bit colour as SDL converts it into a 32-bit window format: SDL's own general blit
// takes most of an idle frame, a lookup in this table a small part, with the same pixels.
class ColourTable {
public:
    const std::uint32_t* For(const SDL_PixelFormat& format) {
        if (format.BytesPerPixel != 4)
            return nullptr;
        if (format.format != mFormat || mTable.empty())
            Build(format);
        return mTable.empty() ? nullptr : mTable.data();
    }
    // Whether every entry is its colour's channels widened as SDL widens them (five bits times
    // 1053 over 128, six bits times 4139 over 1024), red, green and blue in bytes 2, 1 and 0
    // under one alpha: then arithmetic gives the same pixels without the table, eight at a time.
    bool Widens() const { return mWidens; }
    std::uint32_t Alpha() const { return mAlpha; }

    static std::uint32_t Widened(std::uint32_t p, std::uint32_t alpha) {
        const std::uint32_t r = ((p >> 11) * 1053) >> 7, g = (((p >> 5) & 0x3F) * 4139) >> 10,
                            b = ((p & 0x1F) * 1053) >> 7;
        return alpha | r << 16 | g << 8 | b;
    }

private:
    void Build(const SDL_PixelFormat& format) {
        mTable.clear();
        std::vector<std::uint16_t> every(65536);
        for (size_t i = 0; i < every.size(); ++i)
            every[i] = std::uint16_t(i);
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(every.data(), 256, 256, 16, 512,
                                                                SDL_PIXELFORMAT_RGB565);
        SDL_Surface* converted = image ? SDL_ConvertSurface(image, &format, 0) : nullptr;
        if (converted && SDL_LockSurface(converted) == 0) {
            mTable.resize(65536);
            for (int y = 0; y < 256; ++y)
                std::memcpy(&mTable[size_t(y) * 256],
                            static_cast<const std::uint8_t*>(converted->pixels) +
                                std::ptrdiff_t(y) * converted->pitch,
                            256 * 4);
            SDL_UnlockSurface(converted);
            mFormat = format.format;
            mAlpha = mTable[0] & 0xFF000000u;
            mWidens = true;
            for (std::uint32_t p = 0; p < 65536 && mWidens; ++p)
                mWidens = mTable[p] == Widened(p, mAlpha);
        }
        SDL_FreeSurface(converted);
        SDL_FreeSurface(image);
    }

    std::uint32_t mFormat = 0;
    std::vector<std::uint32_t> mTable;
    bool mWidens = false;
    std::uint32_t mAlpha = 0;
};

// A row of pixels one to one: widened eight at a time where the table allows, else looked up.
void CopyRow(const std::uint16_t* in, std::uint32_t* out, int width, const ColourTable& colours,
             const std::uint32_t* table) {
    int x = 0;
#if defined(__SSE2__)
    if (colours.Widens()) {
        const __m128i alphaHigh = _mm_set1_epi16(static_cast<short>(colours.Alpha() >> 16));
        const __m128i fiveBits = _mm_set1_epi16(0x3E00), sixBits = _mm_set1_epi16(0x0FC0);
        const __m128i fiveScale = _mm_set1_epi16(1053), sixScale = _mm_set1_epi16(4139);
        for (; x + 8 <= width; x += 8) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            // Each channel moved up so that the high half of its product is the byte.
            const __m128i r =
                _mm_mulhi_epu16(_mm_and_si128(_mm_srli_epi16(p, 2), fiveBits), fiveScale);
            const __m128i g =
                _mm_mulhi_epu16(_mm_and_si128(_mm_slli_epi16(p, 1), sixBits), sixScale);
            const __m128i b =
                _mm_mulhi_epu16(_mm_and_si128(_mm_slli_epi16(p, 9), fiveBits), fiveScale);
            const __m128i low = _mm_or_si128(_mm_slli_epi16(g, 8), b);
            const __m128i high = _mm_or_si128(r, alphaHigh);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(low, high));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4),
                             _mm_unpackhi_epi16(low, high));
        }
    }
#endif
    for (; x < width; ++x)
        out[x] = table[in[x]];
}

// The picture into `area` of the target, each target pixel taking the nearest source pixel on
// the same 16.16 steps as SDL's scaled blit (one to one when the sizes agree).
void CopyThroughTable(const std::uint16_t* pixels, int pitchBytes, int width, int height,
                      const ColourTable& colours, const std::uint32_t* table, SDL_Surface& target,
                      const SDL_Rect& area) {
    const std::uint64_t stepX = (std::uint64_t(width) << 16) / std::uint64_t(area.w);
    const std::uint64_t stepY = (std::uint64_t(height) << 16) / std::uint64_t(area.h);
    std::uint64_t y16 = stepY / 2;
    for (int y = 0; y < area.h; ++y, y16 += stepY) {
        const auto* in = reinterpret_cast<const std::uint16_t*>(
            reinterpret_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y16 >> 16) * pitchBytes);
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pixels) +
                                                     std::ptrdiff_t(area.y + y) * target.pitch) +
                    area.x;
        if (stepX == 0x10000u) {
            CopyRow(in, out, area.w, colours, table);
            continue;
        }
        std::uint64_t x16 = stepX / 2;
        for (int x = 0; x < area.w; ++x, x16 += stepX)
            out[x] = table[in[x16 >> 16]];
    }
}

// Black bars: every pixel of the 32-bit target outside `area`.
void ClearAround(SDL_Surface& target, const SDL_Rect& area) {
    for (int y = 0; y < target.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pixels) +
                                                     std::ptrdiff_t(y) * target.pitch);
        if (y < area.y || y >= area.y + area.h) {
            std::memset(row, 0, size_t(target.w) * 4);
            continue;
        }
        std::memset(row, 0, size_t(area.x) * 4);
        std::memset(row + area.x + area.w, 0, size_t(target.w - area.x - area.w) * 4);
    }
}

// The picture straight into a 32-bit window surface: `area` is where it goes; the rest of the
// window is cleared when `clear`.
bool CopyDirectly(const std::uint16_t* pixels, int pitchBytes, int width, int height,
                  SDL_Surface& target, const SDL_Rect& area, bool clear) {
    static ColourTable colours;
    const std::uint32_t* table = colours.For(*target.format);
    if (!table || area.w <= 0 || area.h <= 0 || SDL_LockSurface(&target) != 0)
        return false;
    if (clear)
        ClearAround(target, area);
    CopyThroughTable(pixels, pitchBytes, width, height, colours, table, target, area);
    SDL_UnlockSurface(&target);
    return true;
}

// Any other window format: SDL converts (and scales into `scaled` when given).
void BlitThroughSdl(const std::uint16_t* pixels, int pitchBytes, int width, int height,
                    SDL_Surface& target, SDL_Rect* scaled) {
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint16_t*>(pixels), width, height, 16, pitchBytes, SDL_PIXELFORMAT_RGB565);
    if (!image)
        return;
    if (scaled) {
        SDL_FillRect(&target, nullptr, 0);
        SDL_BlitScaled(image, nullptr, &target, scaled);
    } else {
        SDL_Rect src{0, 0, std::min(width, target.w), std::min(height, target.h)};
        SDL_BlitSurface(image, &src, &target, nullptr);
    }
    SDL_FreeSurface(image);
}

} // namespace

void Presenter::Present(SDL_Window* window, const std::uint16_t* pixels, int width, int height,
                        int pitchBytes, bool fullscreen) {
    ++Graphics().presentCount;
    if (!window || !pixels || width <= 0 || height <= 0)
        return;
    PreferPlainFramebuffer();
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target)
        return;
    if (fullscreen) {
        // Keep the mode's aspect inside the desktop-sized window.
        const double scale = std::min(static_cast<double>(target->w) / width,
                                      static_cast<double>(target->h) / height);
        SDL_Rect dst;
        dst.w = static_cast<int>(width * scale);
        dst.h = static_cast<int>(height * scale);
        dst.x = (target->w - dst.w) / 2;
        dst.y = (target->h - dst.h) / 2;
        if (!CopyDirectly(pixels, pitchBytes, width, height, *target, dst, true))
            BlitThroughSdl(pixels, pitchBytes, width, height, *target, &dst);
        // The mouse follows the picture, not the desktop.
        SetPresentedPictureArea(window, {dst.x, dst.y, dst.w, dst.h, width, height});
    } else {
        const SDL_Rect shown{0, 0, std::min(width, target->w), std::min(height, target->h)};
        if (!CopyDirectly(pixels, pitchBytes, shown.w, shown.h, *target, shown, false))
            BlitThroughSdl(pixels, pitchBytes, width, height, *target, nullptr);
        SetPresentedPictureArea(window, {});
    }
    SDL_UpdateWindowSurface(window);
}

bool Presenter::SetFullscreen(SDL_Window* window, bool on) {
    if (!window)
        return true;
    return SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

} // namespace platform
