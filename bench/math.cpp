// The math that runs per object or per vertex every frame: transforms, quaternion conversions,
// box and polygon tests. Each benchmark walks a fixed set of inputs so that the branch
// predictor and caches see realistic variety; items/s is the figure to compare.

#include "common/math/Boundbox.h"
#include "common/math/Geometry2.h"
#include "common/math/Geometry3.h"
#include "common/math/Matrix43.h"
#include "common/math/Matrix44.h"
#include "common/math/Quat.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr std::size_t kInputs = 4096; // a power of two: indices wrap with a mask

// The values come from one fixed seed, so each run and each benchmark works on the same inputs. An
// extra Next() call in the constructor shifts all the values drawn after it and makes new timings
// hard to compare with old ones.
class Inputs {
public:
    Inputs() {
        for (std::size_t i = 0; i < kInputs; ++i) {
            points.emplace_back(Next(100), Next(100), Next(100));
            // The offset on z keeps the axis usable when the three draws are all zero: it then
            // becomes (0, 0, 0.01) and still has a length to normalise.
            const Vector3 axis(Next(1), Next(1), Next(1) + 0.01f);
            rotations.emplace_back(axis, Next(std::numbers::pi_v<float>));
            Matrix43 m(rotations.back());
            m.Translate(points.back());
            transforms.push_back(m);
            ground.emplace_back(Next(50), Next(50));
        }
    }

    std::vector<Vector3> points;
    std::vector<Quat> rotations;
    std::vector<Matrix43> transforms;
    std::vector<Vector2> ground;

private:
    // Uniform in [−scale, scale].
    float Next(float scale) {
        // A linear congruential step; the unsigned product wraps modulo 2^64, which is well
        // defined and serves as the generator's modulus.
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        // The top 24 bits are kept because the low bits of such a generator repeat with short
        // periods, and because a float holds a 24-bit integer exactly.
        const auto bits = static_cast<std::uint32_t>(mState >> 40);
        // Dividing by 2^24 gives [0, 1), which is then stretched to [-1, 1). With scale 100, bits
        // 0 gives -100, bits 8388608 gives 0 and bits 16777215 gives a value just under 100.
        return (static_cast<float>(bits) / 16777216.0f * 2.0f - 1.0f) * scale;
    }
    std::uint64_t mState = 12345;
};

// The inputs are built on the first call and shared from then on. Callers fetch them before
// entering Walk, so the construction stays out of the timed loop; they are const so that no
// benchmark can change what the next one measures.
const Inputs& GetInputs() {
    static const Inputs inputs;
    return inputs;
}

// Runs body(k) once per iteration with k walking the input indices; one item per call.
template <class Body>
void Walk(benchmark::State& state, Body body) {
    // The counter runs on without a reset and the mask brings it into range: call 4095 gets index
    // 4095 and call 4096 gets index 0 again.
    std::size_t i = 0;
    for (auto _ : state)
        body(i++ & (kInputs - 1));
    // Counts one item per iteration. A body that does more work per call has to set its own count
    // after Walk returns, as BM_SegmentAgainstPolygon does.
    state.SetItemsProcessed(state.iterations());
}

// The input k places after index i, wrapped.
std::size_t After(std::size_t i, std::size_t k) {
    // The mask equals a modulo only while kInputs is a power of two. After(4095, 1) is 4096 &
    // 4095, which is 0, so the last input is paired with the first.
    return (i + k) & (kInputs - 1);
}

void BM_Matrix43TransformPoint(benchmark::State& state) {
    const Inputs& in = GetInputs();
    // One matrix serves the whole run, so the points are what varies between calls.
    const Matrix43& m = in.transforms[7];
    Walk(state, [&](std::size_t k) {
        Vector3 result;
        m.TransformPoint(in.points[k], result);
        // Forces the result to be produced; without it the compiler could drop the whole
        // transform, since nothing else reads it.
        benchmark::DoNotOptimize(result);
    });
}
BENCHMARK(BM_Matrix43TransformPoint);

void BM_Matrix44TransformHomogeneous(benchmark::State& state) {
    const Inputs& in = GetInputs();
    // A local copy, because the shared inputs are const and the two writes below change the last
    // column.
    Matrix44 m(in.transforms[3]);
    m.m[2][3] = 1.0f; // a projective column, as the terrain's clip transform has
    m.m[3][3] = 0.0f;
    Walk(state, [&](std::size_t k) {
        const Vector3& p = in.points[k];
        Quat clip;
        // Quat stands in for a plain four-component vector here: the point goes in with w = 1 and
        // the homogeneous result comes back in the same type.
        m.TransformHomogeneous(Quat(p.x, p.y, p.z, 1.0f), clip);
        benchmark::DoNotOptimize(clip);
    });
}
BENCHMARK(BM_Matrix44TransformHomogeneous);

void BM_Matrix43Product(benchmark::State& state) {
    const Inputs& in = GetInputs();
    Walk(state, [&](std::size_t k) {
        Matrix43 product = in.transforms[k] * in.transforms[After(k, 1)];
        benchmark::DoNotOptimize(product);
    });
}
BENCHMARK(BM_Matrix43Product);

void BM_QuatToMatrix43(benchmark::State& state) {
    const Inputs& in = GetInputs();
    Walk(state, [&](std::size_t k) {
        Matrix43 m(in.rotations[k]);
        benchmark::DoNotOptimize(m);
    });
}
BENCHMARK(BM_QuatToMatrix43);

void BM_QuatRotate(benchmark::State& state) {
    const Inputs& in = GetInputs();
    Walk(state, [&](std::size_t k) {
        Vector3 result;
        in.rotations[k].Rotate(in.points[After(k, 7)], result);
        benchmark::DoNotOptimize(result);
    });
}
BENCHMARK(BM_QuatRotate);

// Many vertices turned by one bone's quaternion.
void BM_RotateWithFactors(benchmark::State& state) {
    const Inputs& in = GetInputs();
    RotationFactors factors;
    // The factors are worked out once, outside the timed loop, so the figure covers the cost per
    // point alone. BM_QuatRotate is the counterpart that takes a different quaternion on each
    // call.
    in.rotations[5].GetRotationFactors(factors);
    Walk(state, [&](std::size_t k) {
        Vector3 result;
        RotateWithFactors(factors, in.points[k], result);
        benchmark::DoNotOptimize(result);
    });
}
BENCHMARK(BM_RotateWithFactors);

void BM_Slerp(benchmark::State& state) {
    const Inputs& in = GetInputs();
    Walk(state, [&](std::size_t k) {
        Quat result;
        // Neighbouring rotations are independent draws, so the angle between the two ends changes
        // from call to call.
        Slerp(result, in.rotations[k], in.rotations[After(k, 1)], 0.37f);
        benchmark::DoNotOptimize(result);
    });
}
BENCHMARK(BM_Slerp);

void BM_BoundboxRotatedBounds(benchmark::State& state) {
    const Inputs& in = GetInputs();
    const Boundbox box(Vector3(-1, -2, -0.5f), Vector3(1, 2, 3));
    Walk(state, [&](std::size_t k) {
        Boundbox result;
        box.GetRotatedBounds(in.rotations[k], result);
        benchmark::DoNotOptimize(result);
    });
}
BENCHMARK(BM_BoundboxRotatedBounds);

// One candidate pair of the collision pass; positions near each other so that most pairs need
// many of the fifteen axes.
void BM_BoundboxIntersectsOriented(benchmark::State& state) {
    const Inputs& in = GetInputs();
    const Boundbox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    Walk(state, [&](std::size_t k) {
        const std::size_t other = After(k, 1);
        // The factor 0.03 brings coordinates from [-100, 100) down to [-3, 3). A box corner lies
        // about 1.73 from its centre, so pairs more than about 3.46 apart cannot touch while
        // closer ones may, which gives a mix of hits and misses.
        const bool hit = box.IntersectsOriented(in.rotations[k], in.points[k] * 0.03f, box,
                                                in.rotations[other], in.points[other] * 0.03f);
        benchmark::DoNotOptimize(hit);
    });
}
BENCHMARK(BM_BoundboxIntersectsOriented);

void BM_IntersectLineOrientedBox(benchmark::State& state) {
    const Inputs& in = GetInputs();
    const Boundbox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    Walk(state, [&](std::size_t k) {
        float tNear, tFar;
        // The line starts at a point up to 100 units out on each axis and heads for the origin,
        // while the box centre is scaled to within 1 of the origin on each axis. The line
        // therefore passes close to the box, and the test is seldom settled by distance alone.
        const bool hit = IntersectLineOrientedBox(in.points[k], -1.0f * in.points[k], box,
                                                  in.points[After(k, 1)] * 0.01f, in.rotations[k],
                                                  Vector3(1, 2, 1), tNear, tFar);
        benchmark::DoNotOptimize(hit);
    });
}
BENCHMARK(BM_IntersectLineOrientedBox);

// A unit's move segment against every edge of one obstacle polygon (items = edges).
void BM_SegmentAgainstPolygon(benchmark::State& state) {
    const Inputs& in = GetInputs();
    const std::size_t edges = static_cast<std::size_t>(state.range(0));
    std::vector<Vector2> polygon;
    for (std::size_t e = 0; e < edges; ++e) {
        // Corners lie evenly on a circle of radius 20, counter-clockwise from (20, 0). With 8
        // edges the step is 45 degrees, so the second corner is about (14.1, 14.1). The segments'
        // ends range over [-50, 50), so they fall both inside and outside the polygon.
        const float angle =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(e) / static_cast<float>(edges);
        polygon.emplace_back(20.0f * std::cos(angle), 20.0f * std::sin(angle));
    }
    Walk(state, [&](std::size_t k) {
        // The crossings are summed instead of stopping at the first hit, so each call tests all
        // the edges; the item count below depends on that. The modulo closes the polygon: with 8
        // edges, the last one runs from corner 7 to corner 0.
        int crossings = 0;
        for (std::size_t e = 0; e < edges; ++e)
            crossings += SegmentsIntersect(in.ground[k], in.ground[After(k, 1)], polygon[e],
                                           polygon[(e + 1) % edges]) != 0;
        benchmark::DoNotOptimize(crossings);
    });
    // Replaces the count that Walk has just set, so it must come after it. With 32 edges, 1000
    // iterations count as 32000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SegmentAgainstPolygon)->Arg(8)->Arg(32);

void BM_SegmentIntersectionPoint(benchmark::State& state) {
    const Inputs& in = GetInputs();
    Walk(state, [&](std::size_t k) {
        Vector2 point;
        float t;
        // Four successive ground points make the two segments; at k = 4095 the other three wrap to
        // 0, 1 and 2.
        const int result =
            SegmentIntersectionPoint(in.ground[k], in.ground[After(k, 1)], in.ground[After(k, 2)],
                                     in.ground[After(k, 3)], point, t);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(point);
    });
}
BENCHMARK(BM_SegmentIntersectionPoint);

void BM_PointInTriangle(benchmark::State& state) {
    const Inputs& in = GetInputs();
    // The triangle covers 1800 of the 10000 square units the points are drawn from, so roughly 18
    // in 100 points are inside and both outcomes occur.
    const Vector2 a(-30, -20), b(35, -10), c(0, 40);
    Walk(state, [&](std::size_t k) {
        const bool inside = PointInTriangle(in.ground[k], a, b, c);
        benchmark::DoNotOptimize(inside);
    });
}
BENCHMARK(BM_PointInTriangle);

// Passability and steering: a unit's circle against an obstacle edge.
void BM_SegmentIntersectsCircle(benchmark::State& state) {
    const Inputs& in = GetInputs();
    Walk(state, [&](std::size_t k) {
        const Vector2& a = in.ground[k];
        const Vector2& b = in.ground[After(k, 1)];
        // The circle test takes the segment's unit normal, made here by turning the direction a
        // quarter turn to the left: (1, 0) gives (0, 1). The normalisation is inside the loop and
        // so is part of the measured time.
        const Vector2 along = Normalized(b - a);
        const bool hit =
            SegmentIntersectsCircle(a, b, Vector2(-along.y, along.x), in.ground[After(k, 2)], 5.0f);
        benchmark::DoNotOptimize(hit);
    });
}
BENCHMARK(BM_SegmentIntersectsCircle);

void BM_PointSegmentDistanceSquared(benchmark::State& state) {
    const Inputs& in = GetInputs();
    Walk(state, [&](std::size_t k) {
        const float d = PointSegmentDistanceSquared(in.ground[k], in.ground[After(k, 1)],
                                                    in.ground[After(k, 2)]);
        benchmark::DoNotOptimize(d);
    });
}
BENCHMARK(BM_PointSegmentDistanceSquared);

} // namespace
