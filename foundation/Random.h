#pragma once
// The game's random numbers: values 0..32767 from a linear congruential generator, the same
// sequence for the same seed on every platform.
//
// `Random` is the game's one shared stream: seeding it restarts the sequence for every user, and
// a seeded game plays the same way twice. What only shows (particles, water, ambient sounds, the
// automatic camera) draws from `gPresentationRandom` instead: how many numbers the drawing takes
// depends on the frame rate and on what is in view, and must never move the game's sequence.

#include <cstdint>

// One generator with its own state.
class RandomStream {
public:
    static constexpr int kMax = 32767;

    constexpr explicit RandomStream(uint32_t seed = 1) : mState(seed), mSeed(seed) {}

    void Seed(uint32_t seed);
    uint32_t GetSeed() const { return mSeed; } // the last seed given

    int Next(); // 0..32767
    // Next() scaled by the float nearest 1/32767: 0 to 1, both included.
    float Unit();
    // Bounds in either order; lo + Unit() x (hi - lo).
    float Range(float a, float b);
    // Bounds in either order, both included: lo + Next() mod (hi - lo + 1). Spans wider than
    // 32768 never reach their upper values.
    int Range(int a, int b);
    bool Bool(); // true when Next() is odd
    // centre - spread to centre + spread.
    float Around(float centre, float spread);

private:
    uint32_t mState;
    uint32_t mSeed;
};

// The game's shared stream.
class Random {
public:
    static constexpr int kMax = RandomStream::kMax;

    // Seeds the shared stream (and the presentation's) from the clock.
    Random();

    static void Seed(uint32_t seed);
    static uint32_t GetSeed();

    static int Next();
    static float Unit();
    static float Range(float a, float b);
    static int Range(int a, int b);
    static bool Bool();
    static float Around(float centre, float spread);
};

extern Random gRandom;

// The stream of what only shows; nothing the game decides may draw from it.
extern RandomStream gPresentationRandom;
