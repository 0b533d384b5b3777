#pragma once
// ParticleStream: a fountain whose particles run along a path of up to 8 points from the first
// point, each at its own speed, starting again at the first point when they run past the last.

#include "common/renderer/ParticleFountain.h"

class ParticleStream : public ParticleFountain {
public:
    static constexpr std::int32_t kMaxPathPoints = 8;

    bool Setup(std::uint32_t flags, std::int32_t count, std::int32_t rate,
               const Matrix43& transform, std::int32_t pointCount, const Vector3* points,
               float streamSpeed);
    // Copies the points (at most kMaxPathPoints; the rest are dropped with a log line). With
    // fewer than two points there is nowhere to run: particles stay where they are emitted.
    void SetPath(std::int32_t pointCount, const Vector3* points);
    // Ages the live particles and moves them along the path; refills without regard to
    // paused.
    void Update(float elapsedSeconds) override;

    std::int32_t mPointCount = 0;
    Vector3 mPoints[kMaxPathPoints] = {};
    // Entry j: the path length from the first point to point j + 1.
    float mCumulativeLengths[kMaxPathPoints - 1] = {};
    float mDistances[kMaxParticles] = {}; // along the path, per particle
    float mSpeeds[kMaxParticles] = {};
    float mStreamSpeed = 0.0f;

protected:
    // At the first point, at rest; its speed along the path is the stream speed give or take
    // a tenth.
    void EmitParticle(int index) override;

private:
    void PlaceOnPath(int index, Particle& particle);
};
