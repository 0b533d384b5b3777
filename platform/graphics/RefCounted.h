#pragma once
// Shared lifetime for the layer's objects: the renderer holds one object through several
// interfaces (a surface is also a texture), and releases each. The last Release destroys.

#include <cstdint>

namespace platform {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    std::uint32_t AddRef() { return ++refs_; }
    std::uint32_t Release() {
        if (--refs_ != 0)
            return refs_;
        delete this;
        return 0;
    }
    std::uint32_t RefCount() const { return refs_; }

protected:
    virtual ~RefCounted() = default;

private:
    std::uint32_t refs_ = 1;
};

// Counts live layer objects so that tests can check that a teardown left nothing behind.
std::int64_t LiveGraphicsObjects();
void CountGraphicsObject(int delta);

} // namespace platform
