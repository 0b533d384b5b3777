#pragma once
// The players' anima as the engineers' tasks move it: credits from crystals, payments for
// healing, and what a player holds. The game server keeps the books; a test or benchmark may
// install its own.

#include <array>
#include <cstdint>

class AnimaAccounts {
public:
    virtual ~AnimaAccounts() = default;
    virtual void Credit(int32_t player, float amount, int32_t kind);
    // False, and nothing paid, when the player cannot pay all three.
    virtual bool Spend(int32_t player, const std::array<float, 3>& costs);
    virtual std::array<float, 3> Balance(int32_t player) const;
};

// The current books; installing null puts the game server's back.
AnimaAccounts& GetAnimaAccounts();
void SetAnimaAccounts(AnimaAccounts* accounts);
