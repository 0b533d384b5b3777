#include "foundation/Random.h"

#include <bit>
#include <chrono>
#include <utility>

namespace {

// A linear congruential generator whose high bits give the 15-bit value.
uint32_t gState = 1;
uint32_t gSeed = 1;

// The float nearest 1/32767.
constexpr float kUnitScale = std::bit_cast<float>(0x38000100u);

} // namespace

Random gRandom;

Random::Random() {
    // The tick count starts near 0 with the process, so it would repeat every run.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    Seed(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

void Random::Seed(uint32_t seed) {
    gSeed = seed;
    gState = seed;
}

uint32_t Random::GetSeed() {
    return gSeed;
}

int Random::Next() {
    gState = gState * 214013u + 2531011u;
    return static_cast<int>((gState >> 16) & kMax);
}

float Random::Unit() {
    return static_cast<float>(Next()) * kUnitScale;
}

float Random::Range(float a, float b) {
    if (a > b)
        std::swap(a, b);
    return a + Unit() * (b - a);
}

int Random::Range(int a, int b) {
    if (a > b)
        std::swap(a, b);
    // In 64 bits, so the widest int span cannot overflow.
    const long long span = static_cast<long long>(b) - a + 1;
    return static_cast<int>(a + Next() % span);
}

bool Random::Bool() {
    return (Next() & 1) != 0;
}

float Random::Around(float centre, float spread) {
    return centre + spread * (2.0f * Unit() - 1.0f);
}
