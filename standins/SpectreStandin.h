#pragma once
// Stand-in for the local viewpoint object until the in-game interface lands: the viewpoint of
// one army that stays where it is.

#include <cstdint>

class Spectre {
public:
    explicit Spectre(int32_t army = 1) : mArmy(army) {}
    virtual ~Spectre() = default;

    int32_t GetArmy() const { return mArmy; }
    void Update() {}

private:
    int32_t mArmy;
};
