#pragma once
// The reader's tests run beside the game folder, not in it, so the models are out of reach: the
// classes a player may make set up their visuals as the scenario is read, without them.

#include "world/WorldGame.h"

#include <memory>
#include <string>

class GameWithoutModels : public WorldGame {
public:
    std::unique_ptr<ObjectAnimator> CreateAnimator(const std::string&, const std::string*, int32_t,
                                                   const String&) override {
        return nullptr;
    }
    Model* LoadStaticModel(const String&) override { return nullptr; }
};
