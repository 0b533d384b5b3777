#pragma once
// A server environment whose tick count the test sets, so that camera deadlines and clock steps
// come out exact; everything else keeps the defaults (flat ground, no terrain).

#include "server/ServerEnvironment.h"

class FakeServerEnvironment : public ServerEnvironment {
public:
    uint32_t GetTickCount() const override { return mTicks; }

    uint32_t mTicks = 100000;
};
