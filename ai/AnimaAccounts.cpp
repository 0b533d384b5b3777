/*
 * Routes anima credits, payments and balance queries through one replaceable global object, whose
 * default methods forward to the game server's functions.
 */
#include "ai/AnimaAccounts.h"

#include "server/ServerFront.h"

namespace {

AnimaAccounts gServerAccounts;
AnimaAccounts* gAccounts = &gServerAccounts;

} // namespace

void AnimaAccounts::Credit(int32_t player, float amount, int32_t kind) {
    IncreasePlayerAnima(player, amount, kind);
}

bool AnimaAccounts::Spend(int32_t player, const std::array<float, 3>& costs) {
    return SpendPlayerAnima(player, costs[0], costs[1], costs[2]);
}

std::array<float, 3> AnimaAccounts::Balance(int32_t player) const {
    std::array<float, 3> anima{};
    GetPlayerAnima(player, &anima[0], &anima[1], &anima[2]);
    return anima;
}

AnimaAccounts& GetAnimaAccounts() {
    return *gAccounts;
}

void SetAnimaAccounts(AnimaAccounts* accounts) {
    // Only the pointer is kept, not ownership: an installed object must stay alive until another
    // one, or null, replaces it.
    gAccounts = accounts ? accounts : &gServerAccounts;
}
