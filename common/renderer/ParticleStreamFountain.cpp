/*
 * Moves particles along a polyline by distance travelled. SetPath stores the points and running
 * lengths, EmitParticle starts a slot at distance zero, and Update advances each distance and has
 * PlaceOnPath turn it into a position.
 */
#include "common/renderer/ParticleStreamFountain.h"

#include "foundation/Debugger.h"
#include "foundation/Random.h"

#include <algorithm>

bool ParticleStream::Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
                           const Matrix43& transform, std::int32_t pointCount,
                           const Vector3* points, float streamSpeed) {
    mStreamSpeed = streamSpeed;
    SetPath(pointCount, points);
    return Init(flags, count, rate, transform);
}

void ParticleStream::SetPath(std::int32_t pointCount, const Vector3* points) {
    if (pointCount > kMaxPathPoints) {
        gDebugger << "ParticleStream::SetPath: " << pointCount << " points given; only the first "
                  << kMaxPathPoints << " are used" << '\n'
                  << std::flush;
        gDebugger.Flush();
    }
    // A null pointer or a negative count gives an empty path.
    mPointCount = points ? std::clamp(pointCount, 0, kMaxPathPoints) : 0;
    std::copy(points, points + mPointCount, mPoints);
    float length = 0.0f;
    // Points (0,0,0), (3,0,0), (3,4,0) give the lengths 3 and 7; n points fill n - 1 entries.
    for (int j = 0; j + 1 < mPointCount; ++j) {
        length += Distance(mPoints[j + 1], mPoints[j]);
        mCumulativeLengths[j] = length;
    }
}

void ParticleStream::EmitParticle(int index) {
    // A slot may have held an earlier particle, so its distance starts over.
    mDistances[index] = 0.0f;
    mSpeeds[index] = gPresentationRandom.Around(mStreamSpeed, mStreamSpeed * 0.1f);
    const Vector3 start = mPointCount > 0 ? mPoints[0] : ZeroVector;
    FinishEmission(index, start, ZeroVector);
}

void ParticleStream::Update(float elapsedSeconds) {
    if (!mActive)
        return;
    ForEachAlive([&](int index, Particle& particle) {
        particle.Update(elapsedSeconds, ZeroVector);
        mDistances[index] += mSpeeds[index] * elapsedSeconds;
        PlaceOnPath(index, particle);
        if (particle.mLifeLeft <= 0.0f)
            MarkDead(index);
    });
    EmitForElapsedTime(elapsedSeconds);
    CheckBurnOut();
}

void ParticleStream::PlaceOnPath(int index, Particle& particle) {
    // With fewer than two points no length entry has been filled for this path, and there is no
    // segment to follow.
    if (mPointCount < 2)
        return;
    float& distance = mDistances[index];
    int segment = 0;
    if (distance > mCumulativeLengths[0]) {
        const int lastSegment = mPointCount - 2;
        // With lengths 3 and 7, distance 5 stops at segment 1, 2 along it. Distance 8 passes both
        // and restarts at 0; the excess 1 is dropped.
        while (segment <= lastSegment && distance > mCumulativeLengths[segment])
            ++segment;
        if (segment > lastSegment) { // past the last point: from the first again
            distance = 0.0f;
            segment = 0;
        }
    }
    const Vector3& from = mPoints[segment];
    const Vector3 direction = Normalized(mPoints[segment + 1] - from);
    const float along = segment == 0 ? distance : distance - mCumulativeLengths[segment - 1];
    particle.mPosition = from + along * direction;
}
