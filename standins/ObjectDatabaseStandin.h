#pragma once
// Stand-in for the world's object database until the world subsystem lands: always empty.

#include <cstdint>

class ObjectDatabase {
public:
    ObjectDatabase() = default;
    virtual ~ObjectDatabase() = default;

    void SendToAll(int32_t message, intptr_t arg1, intptr_t arg2) {
        (void)message, (void)arg1, (void)arg2;
    }
    void Update(float elapsedSeconds) { (void)elapsedSeconds; }
    void DumpObjects() {}
    int32_t GetObjectCount() const { return 0; }
};

// Effect texture lists and the alpha question belong to the world subsystem; nothing to load yet.
inline void LoadEffectTextures() {}
