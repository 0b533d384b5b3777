/*
 * Turns one text spec into a wave file name and two whole-number distances, or refuses it.
 * ParseSoundSpec bounds the length, splits the text at '$' unless it contains a dot, and builds
 * the answer in a local, so the caller's spec is untouched on failure. Only over-long input is
 * logged.
 */
#include "sound/SoundSpec.h"

#include "foundation/Debugger.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// A text shorter than this is taken as a file name even without a dot: "abc" stays "abc" with the
// default distances.
constexpr int kShortestSpecWithFields = 4;

// Decimal text read as a floating-point number (nothing readable is 0), stored truncated and
// kept within the integers.
int32_t ReadDistance(std::string_view text) {
    const std::string field(text);
    const double value = std::strtod(field.c_str(), nullptr);
    if (!std::isfinite(value))
        return 0;
    // Clamping comes before the cast, because converting an out-of-range double to an integer is
    // undefined; "99999999999" gives 2147483647.
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    return int32_t(std::trunc(std::fmin(std::fmax(value, low), high)));
}

void LogRefusedSpec(const char* what, std::string_view text) {
    gDebugger << "Sound spec refused, " << what << ": "
              << std::string(text.substr(0, kMaxSoundSpecLength)) << '\n'
              << std::flush;
    gDebugger.Flush();
}

} // namespace

bool ParseSoundSpec(const char* spec, SoundSpec& parsed) {
    if (!spec || !*spec)
        return false;
    const size_t length = strnlen(spec, size_t(kMaxSoundSpecLength) + 1);
    const std::string_view text(spec, length);
    if (length > size_t(kMaxSoundSpecLength)) {
        LogRefusedSpec("too long", text);
        return false;
    }

    SoundSpec result;
    // "door$50" gives door.wav, 50 and 0, while "door$1.5$20" has a dot and so stays whole as the
    // name.
    if (text.find('.') == std::string_view::npos && length >= kShortestSpecWithFields) {
        const size_t first = text.find('$');
        result.name = std::string(text.substr(0, first)) + ".wav";
        if (first != std::string_view::npos) {
            const std::string_view rest = text.substr(first + 1);
            const size_t second = rest.find('$');
            result.minDistance = ReadDistance(rest.substr(0, second));
            if (second != std::string_view::npos) {
                const std::string_view last = rest.substr(second + 1);
                result.maxDistance = ReadDistance(last.substr(0, last.find('$')));
            }
        }
    } else {
        result.name = std::string(text);
        result.minDistance = int32_t(kDefaultSoundMinDistance);
        result.maxDistance = int32_t(kDefaultSoundMaxDistance);
    }
    // The added ".wav" counts, leaving 27 characters for a name given without a dot.
    if (result.name.size() > size_t(kMaxSoundNameLength)) {
        LogRefusedSpec("name too long", text);
        return false;
    }
    parsed = std::move(result);
    return true;
}
