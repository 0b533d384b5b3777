#pragma once
// What posing reads for the vertices one bone moves in one model, laid out to move four at
// once: their bind offsets by axis in blocks of four (the last block padded with zeros) and
// how many lit copies each vertex has.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <cstdint>
#include <cstring>
#include <vector>

struct SkinRuns {
    struct Block {
        float x[4];
        float y[4];
        float z[4];
    };

    void Append(const Vector3& offset, std::uint32_t copyCount) {
        const std::size_t lane = copies.size() % 4;
        if (lane == 0)
            blocks.push_back(Block{});
        blocks.back().x[lane] = offset.x;
        blocks.back().y[lane] = offset.y;
        blocks.back().z[lane] = offset.z;
        copies.push_back(copyCount);
    }

    // To the bit (a zero's sign, a NaN's payload), so that a shared layout poses as its own.
    bool SameAs(const SkinRuns& other) const {
        return copies == other.copies && blocks.size() == other.blocks.size() &&
               (blocks.empty() || std::memcmp(blocks.data(), other.blocks.data(),
                                              blocks.size() * sizeof(Block)) == 0);
    }

    std::vector<Block> blocks;
    std::vector<std::uint32_t> copies; // one a vertex
};

// A bone's rotation and position as posing applies them to a block of offsets. Each lane works
// the sums of RotateWithFactors in their order, then adds the position: the same bits as one
// vertex rotated at a time.
class SkinMove {
public:
    using Lanes = float __attribute__((vector_size(16)));

    SkinMove(const RotationFactors& f, const Vector3& position, const Vector3* scale)
        : mXX(Splat(f.mA + f.mD - f.mC - f.mB)), mXY(Splat(f.mTwoXY - f.mTwoZW)),
          mXZ(Splat(f.mTwoYW + f.mTwoXZ)), mYY(Splat(f.mD + f.mB - f.mA - f.mC)),
          mYX(Splat(f.mTwoXY + f.mTwoZW)), mYZ(Splat(f.mTwoYZ - f.mTwoXW)),
          mZZ(Splat(f.mD + f.mC - f.mB - f.mA)), mZX(Splat(f.mTwoXZ - f.mTwoYW)),
          mZY(Splat(f.mTwoYZ + f.mTwoXW)), mR(Splat(f.mInverseNorm)), mPX(Splat(position.x)),
          mPY(Splat(position.y)), mPZ(Splat(position.z)), mScaled(scale != nullptr) {
        if (scale) {
            mSX = Splat(scale->x);
            mSY = Splat(scale->y);
            mSZ = Splat(scale->z);
        }
    }

    // The moved positions of the block's four offsets, by axis.
    void Apply(const SkinRuns::Block& block, Lanes& px, Lanes& py, Lanes& pz) const {
        Lanes x, y, z;
        std::memcpy(&x, block.x, sizeof x);
        std::memcpy(&y, block.y, sizeof y);
        std::memcpy(&z, block.z, sizeof z);
        if (mScaled) {
            x = x * mSX;
            y = y * mSY;
            z = z * mSZ;
        }
        px = (mXX * x + mXY * y + mXZ * z) * mR + mPX;
        py = (mYY * y + mYX * x + mYZ * z) * mR + mPY;
        pz = (mZZ * z + mZX * x + mZY * y) * mR + mPZ;
    }

private:
    static Lanes Splat(float v) { return Lanes{v, v, v, v}; }

    Lanes mXX, mXY, mXZ, mYY, mYX, mYZ, mZZ, mZX, mZY, mR, mPX, mPY, mPZ;
    Lanes mSX{}, mSY{}, mSZ{};
    bool mScaled;
};
