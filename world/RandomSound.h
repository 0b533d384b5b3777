#pragma once
// An invisible scenario object that plays one ambient sound now and then at a random spot near
// itself. It checks every two seconds; the longer its sound has been silent the likelier it
// plays, so each object sets the mean gap between plays. When several share a sound, the one
// nearest the listener keeps it.

#include "world/GameThing.h"

class RandomSound : public GameThing {
public:
    static constexpr float kCheckSeconds = 2.0f;

    RandomSound();
    RandomSound(const RandomSound& other); // the sound and the gap; the timing starts again
    ~RandomSound() override;
    GameThing* Clone() const override { return new RandomSound(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    // One check: plays the sound when the silence makes it likely enough.
    void TryPlay();

    uint16_t mSound = 0;
    float mMeanGap = 0.0f; // seconds
    uint8_t mPlaying = 0;  // this object started the sound and has not seen it stop
    float mCheckTimer = 0.0f;
    uint32_t mLastTime = 0; // program milliseconds at which the gap started
};
