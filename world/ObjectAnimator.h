#pragma once
// The animated model of a visible object as the object drives it: the motions of its motion set
// by number, the running motion's clock, and one model per level of detail. The motion table
// makes them; the object only starts motions, advances the clock and reads the frame reached.

#include "foundation/String.h"

#include <cstdint>

class Model;
class MotionData;
struct MotionClock;

// One motion of a set, with the two frames at which the object is told a point was reached.
struct MotionInfo {
    String name;
    const MotionData* data = nullptr; // the loaded motion, when the animator knows it
    int32_t lastFrame = -1;           // frame count - 1
    int32_t triggerFrames[2] = {-1, -1};
};

class ObjectAnimator {
public:
    virtual ~ObjectAnimator() = default;
    // Motion n of the object's set, as the animator keeps it until its next look-up; null when
    // the set has none.
    virtual const MotionInfo* LookUpMotion(int32_t n) const = 0;
    // Whether a motion found stays the one found for its number, its frames and triggers too,
    // until a motion table changes (MotionTable::GetChangeCount): an object may then keep what
    // it found rather than ask again.
    virtual bool KeepsLookUps() const { return false; }
    // The same, copied; false when the set has none.
    bool FindMotion(int32_t n, MotionInfo& motion) const {
        const MotionInfo* found = LookUpMotion(n);
        if (found)
            motion = *found;
        return found != nullptr;
    }
    // Plays the motion; from its start when `restart`, else it carries on.
    virtual void StartMotion(const MotionInfo& motion, bool restart) = 0;
    // Plays the named motion on the whole model, looping; its length in seconds, or 0 when the
    // model has no such motion (and plays on as it was).
    virtual float PlayNamedMotion(const String& name) { return (void)name, 0.0f; }
    // Poses the model for the clock (seconds); gives the motion time reached, in frames.
    virtual float Animate(float clock) = 0;
    virtual int32_t GetLevelCount() const = 0;
    virtual int32_t GetLevel() const = 0;
    virtual void SetLevel(int32_t level) = 0;
    // Whether the next Animate poses the vertices (objects out of view are not posed).
    virtual void SetUpdate(bool update) = 0;
    virtual Model* GetLevelModel(int32_t level) = 0;
    // While not posing, the running motion's clock when the object may keep it and advance it
    // itself (see MotionClock); false when an update must go through the model. Until the
    // clock is returned the animator must not be used, but to look up motions.
    virtual bool LendClock(MotionClock& clock) { return (void)clock, false; }
    virtual void ReturnClock(const MotionClock& clock) { (void)clock; }
    // Asks for the lines of the model that an update will read. Changes nothing.
    virtual void FetchModelAhead() const {}
    // Scales the named part (bone) on all three axes, or turns it about the vertical; false
    // when the model has no such part.
    virtual bool SetPartScale(const String& part, float scale) {
        return (void)part, (void)scale, false;
    }
    virtual bool SetPartTurn(const String& part, float radians) {
        return (void)part, (void)radians, false;
    }
};
