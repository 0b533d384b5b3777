#pragma once
// Builds AVI files byte by byte, so that tests can make every kind of broken one: a movie is
// described by a few fields, each of which a test may set to a wrong value.

#include <cstdint>
#include <string>
#include <vector>

namespace avi_test {

inline std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}
inline std::string Le16(std::uint16_t v) {
    return std::string{char(v), char(v >> 8)};
}

// A chunk with a declared size (by default the data's), padded to an even length.
inline std::string Chunk(const std::string& id, const std::string& data,
                         std::int64_t declaredSize = -1) {
    const auto size = std::uint32_t(declaredSize < 0 ? data.size() : declaredSize);
    std::string s = id + Le32(size) + data;
    if (data.size() & 1)
        s += '\0';
    return s;
}
inline std::string List(const std::string& type, const std::string& children) {
    return Chunk("LIST", type + children);
}

struct MovieFields {
    std::string riffId = "RIFF";
    std::string form = "AVI ";
    std::int64_t riffSizeDelta = 0; // added to the true size
    std::uint32_t mainHeaderBytes = 56;
    std::uint32_t microSecPerFrame = 100000;
    std::string streamType = "vids";
    std::uint32_t rate = 10;
    std::uint32_t scale = 1;
    std::uint32_t formatBytes = 40; // the 'strf' chunk's length
    std::uint32_t infoSize = 40;
    std::int32_t width = 4;
    std::int32_t height = 2; // negative: top-down rows
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    bool withHeaderList = true;
    bool withMovieList = true;
    std::vector<std::string> frames; // each a whole chunk's data; empty: a repeated frame
    std::string extraMovieChunks;    // appended inside 'movi'
};

inline std::uint32_t Stride(const MovieFields& m) {
    return (std::uint32_t(m.width) * m.bitsPerPixel + 31) / 32 * 4;
}

inline std::string MainHeader(const MovieFields& m) {
    std::string h = Le32(m.microSecPerFrame) + std::string(28, '\0') +
                    Le32(std::uint32_t(m.width)) + Le32(std::uint32_t(m.height)) +
                    std::string(16, '\0');
    h.resize(m.mainHeaderBytes, '\0');
    return Chunk("avih", h);
}

inline std::string StreamHeader(const MovieFields& m) {
    std::string h = m.streamType + "DIB " + std::string(12, '\0') + Le32(m.scale) + Le32(m.rate) +
                    std::string(28, '\0');
    return Chunk("strh", h);
}

inline std::string BitmapInfo(const MovieFields& m) {
    std::string info = Le32(m.infoSize) + Le32(std::uint32_t(m.width)) +
                       Le32(std::uint32_t(m.height)) + Le16(m.planes) + Le16(m.bitsPerPixel) +
                       Le32(m.compression) + std::string(20, '\0');
    info.resize(m.formatBytes, '\0');
    return Chunk("strf", info);
}

inline std::string HeaderList(const MovieFields& m) {
    return List("hdrl", MainHeader(m) + List("strl", StreamHeader(m) + BitmapInfo(m)));
}

inline std::string MovieList(const MovieFields& m) {
    std::string chunks;
    for (const std::string& frame : m.frames)
        chunks += Chunk("00db", frame);
    return List("movi", chunks + m.extraMovieChunks);
}

inline std::string Bytes(const MovieFields& m) {
    std::string body = m.form;
    if (m.withHeaderList)
        body += HeaderList(m);
    if (m.withMovieList)
        body += MovieList(m);
    return m.riffId + Le32(std::uint32_t(std::int64_t(body.size()) + m.riffSizeDelta)) + body;
}

// One solid-coloured frame in the movie's layout (24 or 32 bits: b, g, r; 16 bits: x1r5g5b5).
inline std::string SolidFrame(const MovieFields& m, std::uint8_t r, std::uint8_t g,
                              std::uint8_t b) {
    std::string row;
    for (std::int32_t x = 0; x < m.width; ++x) {
        if (m.bitsPerPixel == 16)
            row += Le16(std::uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)));
        else
            row += std::string{char(b), char(g), char(r)} +
                   (m.bitsPerPixel == 32 ? std::string(1, '\0') : "");
    }
    row.resize(Stride(m), '\0');
    std::string frame;
    for (std::int32_t y = 0; y < (m.height < 0 ? -m.height : m.height); ++y)
        frame += row;
    return frame;
}

} // namespace avi_test
