#pragma once
// The object a factory class makes until its own class is built: an object of the class it is
// built on (a plain GameThing, a Mover or an Actor) that remembers which class it stands for,
// clones as itself, so a template of it copies whole, reads and writes its base's records, and
// consumes the rest of its class's scenario record.

#include "world/Actor.h"
#include "world/GameThing.h"
#include "world/Mover.h"
#include "world/ObjectMessages.h"

#include <cstdint>
#include <type_traits>

// The name every placeholder answers to, whatever it is built on.
class PlaceholderName {
public:
    explicit PlaceholderName(const char* className) : mClassName(className) {}
    virtual ~PlaceholderName() = default;
    const char* GetClassName() const { return mClassName; }

protected:
    // Steps over what is left of the class's record once the base has read its part.
    bool SkipRestOfRecord(intptr_t file, int32_t baseBytes) const;

private:
    const char* mClassName; // a name of the factory table, which outlives every object
};

// The bytes of the scenario record the base class reads itself.
template <typename Base>
constexpr int32_t BaseRecordBytes() {
    constexpr int32_t mover =
        GameThing::kScenarioRecordSize + VObject::kScenarioPartSize + Mover::kScenarioPartSize;
    if constexpr (std::is_same_v<Base, Actor>)
        return mover + Actor::kScenarioPartSize;
    else if constexpr (std::is_same_v<Base, Mover>)
        return mover;
    else
        return GameThing::kScenarioRecordSize;
}

template <typename Base>
class PlaceholderOf : public Base, public PlaceholderName {
public:
    explicit PlaceholderOf(const char* className) : PlaceholderName(className) {}
    PlaceholderOf(const PlaceholderOf& other) = default;

    GameThing* Clone() const override { return new PlaceholderOf(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        const int result = Base::HandleMessage(id, arg1, arg2);
        if (id != MsgRead || result == 0)
            return result;
        return SkipRestOfRecord(arg1, BaseRecordBytes<Base>()) ? result : 0;
    }
    // The frame's second pass is the server's: no class a placeholder is built on answers it,
    // and a placeholder adds nothing of its own but the end of its record.
    bool HearsSecondPass() const override { return false; }
};

using PlaceholderThing = PlaceholderOf<GameThing>;
