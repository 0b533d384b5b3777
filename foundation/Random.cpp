#include "foundation/Random.h"

#include <bit>
#include <chrono>
#include <utility>

namespace {

// The float nearest 1/32767.
constexpr float kUnitScale = std::bit_cast<float>(0x38000100u);

// Constant-initialised, so it is ready before any other file's static objects draw from it.
constinit RandomStream gShared;

} // namespace

void RandomStream::Seed(uint32_t seed) {
    mSeed = seed;
    mState = seed;
}

int RandomStream::Next() {
    // The high bits give the 15-bit value.
    mState = mState * 214013u + 2531011u;
    return static_cast<int>((mState >> 16) & kMax);
}

float RandomStream::Unit() {
    return static_cast<float>(Next()) * kUnitScale;
}

float RandomStream::Range(float a, float b) {
    if (a > b)
        std::swap(a, b);
    return a + Unit() * (b - a);
}

int RandomStream::Range(int a, int b) {
    if (a > b)
        std::swap(a, b);
    // In 64 bits, so the widest int span cannot overflow.
    const long long span = static_cast<long long>(b) - a + 1;
    return static_cast<int>(a + Next() % span);
}

bool RandomStream::Bool() {
    return (Next() & 1) != 0;
}

float RandomStream::Around(float centre, float spread) {
    return centre + spread * (2.0f * Unit() - 1.0f);
}

constinit RandomStream gPresentationRandom;

Random gRandom;

Random::Random() {
    // The tick count starts near 0 with the process, so it would repeat every run.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seed =
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    Seed(seed);
    gPresentationRandom.Seed(seed);
}

void Random::Seed(uint32_t seed) {
    gShared.Seed(seed);
}

uint32_t Random::GetSeed() {
    return gShared.GetSeed();
}

int Random::Next() {
    return gShared.Next();
}

float Random::Unit() {
    return gShared.Unit();
}

float Random::Range(float a, float b) {
    return gShared.Range(a, b);
}

int Random::Range(int a, int b) {
    return gShared.Range(a, b);
}

bool Random::Bool() {
    return gShared.Bool();
}

float Random::Around(float centre, float spread) {
    return gShared.Around(centre, spread);
}
