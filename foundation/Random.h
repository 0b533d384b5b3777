#pragma once
// The program's one random-number generator: values 0..32767 from a single shared state, so
// seeding restarts the sequence for every user (the terrain reseeds it to repeat its detail).
// The same seed always gives the same sequence, on every platform.

#include <cstdint>

class Random {
public:
    static constexpr int kMax = 32767;

    // Seeds the shared generator from the clock.
    Random();

    static void Seed(uint32_t seed);
    static uint32_t GetSeed(); // the last seed given

    static int Next(); // 0..32767
    // Next() scaled by the float nearest 1/32767: 0 to 1, both included.
    static float Unit();
    // Bounds in either order; lo + Unit() x (hi - lo).
    static float Range(float a, float b);
    // Bounds in either order, both included: lo + Next() mod (hi - lo + 1). Spans wider than
    // 32768 never reach their upper values.
    static int Range(int a, int b);
    static bool Bool(); // true when Next() is odd
    // centre - spread to centre + spread.
    static float Around(float centre, float spread);
};

extern Random gRandom;
