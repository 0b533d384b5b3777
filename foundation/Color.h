#pragma once
// The one colour value: four 8-bit channels packed 0xAARRGGBB, the layout vertex colours use.
// Every way in clamps each channel to 0..255, so no channel ever wraps.

#include <cstdint>
#include <iosfwd>

class Color {
public:
    constexpr Color() = default;
    // Red, green, blue, alpha, each clamped to 0..255.
    constexpr Color(int r, int g, int b, int a)
        : mWord(static_cast<uint32_t>(Clamp(a)) << 24 | static_cast<uint32_t>(Clamp(r)) << 16 |
                static_cast<uint32_t>(Clamp(g)) << 8 | static_cast<uint32_t>(Clamp(b))) {}

    static constexpr Color FromWord(uint32_t word) {
        Color color;
        color.mWord = word;
        return color;
    }

    constexpr void SetAlpha(int a) {
        mWord = (mWord & 0x00FFFFFFu) | static_cast<uint32_t>(Clamp(a)) << 24;
    }

    constexpr int GetRed() const { return static_cast<int>((mWord >> 16) & 255); }
    constexpr int GetGreen() const { return static_cast<int>((mWord >> 8) & 255); }
    constexpr int GetBlue() const { return static_cast<int>(mWord & 255); }
    constexpr int GetAlpha() const { return static_cast<int>(mWord >> 24); }
    // The packed word, handed to the renderer as it is.
    constexpr uint32_t GetWord() const { return mWord; }

    constexpr bool operator==(const Color& other) const { return mWord == other.mWord; }

    // File form: red, green, blue, alpha as little-endian signed 32-bit integers (16 bytes).
    static std::ostream& WriteBinary(std::ostream& stream, const Color& color);
    // Reads the file form and clamps each value; on a short read the colour is unchanged.
    static std::istream& ReadBinary(std::istream& stream, Color& color);

    static const Color White;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Cyan;
    static const Color Magenta;
    static const Color Black;

private:
    static constexpr int Clamp(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

    uint32_t mWord = 0;
};

inline constexpr Color Color::White{255, 255, 255, 255};
inline constexpr Color Color::Red{255, 0, 0, 255};
inline constexpr Color Color::Green{0, 255, 0, 255};
inline constexpr Color Color::Blue{0, 0, 255, 255};
inline constexpr Color Color::Yellow{255, 255, 0, 255};
inline constexpr Color Color::Cyan{0, 255, 255, 255};
inline constexpr Color Color::Magenta{255, 0, 255, 255};
inline constexpr Color Color::Black{0, 0, 0, 255};
