#pragma once
// Builds a skinned model's mesh part by part: each bone's geometry is added after a call to
// Part(bone), and Finish() records each bone's range of positions in the skeleton's order.

#include "tools/mkdemo/ModelPrimitives.h"
#include "tools/mkdemo/PozWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace mkdemo {

class PartMesh {
public:
    PartMesh(PozModel& model, std::vector<std::string> bones)
        : mModel(model), mBones(std::move(bones)), mBuilder(model.model) {}
    MeshBuilder& Part(const std::string& bone) {
        Close();
        mOpen = bone;
        mIsOpen = true;
        mFirst = mModel.model.mPositions.GetCount();
        return mBuilder;
    }
    // A bone without geometry keeps an empty range.
    void Finish() {
        Close();
        mBuilder.Finish();
        mModel.ranges.clear();
        for (const std::string& bone : mBones) {
            std::pair<int, int> range{0, 0};
            for (const auto& [name, found] : mClosed)
                if (name == bone)
                    range = found;
            mModel.ranges.push_back(range);
        }
    }

private:
    void Close() {
        if (mIsOpen)
            mClosed.emplace_back(mOpen,
                                 std::pair<int, int>(mFirst, mModel.model.mPositions.GetCount()));
        mIsOpen = false;
    }
    PozModel& mModel;
    std::vector<std::string> mBones;
    MeshBuilder mBuilder;
    std::string mOpen;
    bool mIsOpen = false;
    int mFirst = 0;
    std::vector<std::pair<std::string, std::pair<int, int>>> mClosed;
};

} // namespace mkdemo
