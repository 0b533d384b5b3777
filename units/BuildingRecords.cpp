// A building's scenario record and its state record.

#include "units/Building.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/SceneryParts.h"
#include "world/WorldGame.h"
#include "world/WorldSound.h"

#include <algorithm>
#include <cmath>
#include <istream>

namespace {

constexpr int kIgnoredStoredBytes = 12;
constexpr int kIgnoredWordBytes = 4;
constexpr float kMinFullScaleProgress = 0.01f;
// Nine floats of store and cost make 36 bytes, the progress 4, the scale vector 12, the next four
// floats 16, the integer 4, the two factors 8, the two record values 8 and the flag 1. A field
// added to VisitStateBlock must be added here too.
constexpr int kStateFieldBytes = 89; // the block's fields; the rest is padding

// The count must not exceed the 16 bytes of the local array.
bool Skip(std::istream& file, int count) {
    char skipped[16];
    return bool(file.read(skipped, count));
}

bool ReadI32(std::istream& file, int32_t& value) {
    return bool(file.read(reinterpret_cast<char*>(&value), sizeof value));
}

// The fields of the state block, in block order.
template <typename B, typename Visit>
void VisitStateBlock(B& b, Visit&& visit) {
    // WriteState and ReadState both go through this list, so the two cannot disagree on the order.
    // Moving an entry changes the layout of the record.
    for (auto& value : b.mStore.mCapacity)
        visit(value);
    for (auto& value : b.mStore.mStored)
        visit(value);
    for (auto& value : b.mCost)
        visit(value);
    visit(b.mBuildProgress);
    visit(b.mFullScale);
    visit(b.mStartScaleFraction);
    visit(b.mAnimStartProgress);
    visit(b.mFullScaleProgress);
    visit(b.mBuildTime);
    visit(b.mIntAttribute);
    visit(b.mBuildCostFactor);
    visit(b.mProductionCostFactor);
    visit(b.mRecordValue1);
    visit(b.mRecordValue2);
    visit(b.mFreeProduction);
}

// The block's values, read apart from the building so that a bad record changes nothing.
struct StateBlock {
    // The member names and types must match Building's, because VisitStateBlock runs over either
    // of the two.
    AnimaStore mStore;
    float mCost[kAnimaKinds] = {};
    float mBuildProgress = 0.0f;
    Vector3 mFullScale;
    float mStartScaleFraction = 0.0f, mAnimStartProgress = 0.0f, mFullScaleProgress = 0.0f;
    float mBuildTime = 0.0f;
    int32_t mIntAttribute = 0;
    float mBuildCostFactor = 0.0f, mProductionCostFactor = 0.0f;
    float mRecordValue1 = 0.0f, mRecordValue2 = 0.0f;
    uint8_t mFreeProduction = 0;
};

} // namespace

// Reads straight into the building in file order, so on failure the fields read so far keep their
// new values; ReadState, in contrast, assigns at the end.
bool Building::ReadBuildingRecord(std::istream& file) {
    for (float& cost : mCost)
        if (!ReadRecordF32(file, cost))
            return false;
    for (float& capacity : mStore.mCapacity)
        if (!ReadRecordF32(file, capacity))
            return false;
    // The building starts with an empty store; the record's next 12 bytes are passed over.
    std::fill(std::begin(mStore.mStored), std::end(mStore.mStored), 0.0f);
    if (!Skip(file, kIgnoredStoredBytes) || !ReadNameField(file, kNameFieldSize, mNameKey) ||
        !Skip(file, kIgnoredWordBytes) || !ReadRecordF32(file, mAnimStartProgress) ||
        !ReadRecordF32(file, mFullScaleProgress) || !ReadRecordF32(file, mStartScaleFraction) ||
        !ReadRecordF32(file, mBuildTime))
        return false;
    mAnimStartProgress = std::min(mAnimStartProgress, kMaxAnimStartProgress);
    // The negated comparison also refuses a NaN, which a plain less-than test would let through.
    // 0.005 is refused, while -0.02 passes because the sign is ignored.
    if (!(std::fabs(mFullScaleProgress) >= kMinFullScaleProgress)) {
        gDebugger << "Building " << s.mId << ": full-scale progress " << mFullScaleProgress
                  << " is too small\n"
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    // Sounds held from an earlier read are released before their ids are overwritten; afterwards
    // nothing would know which ones to release.
    UnloadSounds();
    WorldSound& sound = GetWorldSound();
    for (uint16_t& id : mSounds) {
        if (!ReadSoundSpec(file, id))
            return false;
        if (id)
            sound.LoadSound(id); // released by the destructor
    }
    if (!ReadI32(file, mIntAttribute) ||
        !file.read(reinterpret_cast<char*>(&mZotsKind), sizeof mZotsKind) ||
        !ReadRecordF32(file, mRecordValue1) || !ReadRecordF32(file, mRecordValue2))
        return false;
    mDisplayName = mNameKey;
    // Takes the scale as it stands now, so vs.mScale must be set before this record is read.
    mFullScale = vs.mScale;
    return true;
}

// Writes the fixed block, the name key, the production flag with the template's name if there is
// one, the index, and a flag followed by the controller's own data. ReadState takes them in this
// order.
void Building::WriteState(Buffer& buffer) const {
    VisitStateBlock(*this, [&buffer](const auto& value) { WriteField(buffer, value); });
    // Fills the block up to its fixed size, which ReadState checks for as a whole.
    const uint8_t padding[kStateBlockSize - kStateFieldBytes] = {};
    buffer.Write(sizeof padding, padding);
    buffer.WriteText(mNameKey);
    if (mProductionPrototype) {
        buffer.WriteU8(1);
        buffer.WriteText(mProductionPrototype->mName);
    } else {
        buffer.WriteU8(0);
    }
    buffer.WriteU32(uint32_t(mProductionIndex));
    buffer.WriteU8(mAI ? 1 : 0);
    if (mAI)
        mAI->Save(buffer);
}

// Everything, the controller included, is read into locals before the first member is assigned, so
// a record cut short does not leave the building half changed.
bool Building::ReadState(Buffer& buffer) {
    if (!buffer.GetCursor())
        return true; // a buffer without data skips the record
    if (!CheckRecordRoom(buffer, kStateBlockSize, "Building state", s.mId))
        return false;
    StateBlock block;
    VisitStateBlock(block, [&buffer](auto& value) { ReadField(buffer, value); });
    uint8_t padding[kStateBlockSize - kStateFieldBytes];
    buffer.Read(sizeof padding, padding);
    String key, production;
    uint8_t producing = 0, hasController = 0;
    uint32_t index = 0;
    // The texts vary in length, so the room is checked again behind each part; the 5 bytes are the
    // index and the controller flag. The order of the conditions is the order of the record, and
    // the first failure stops the reading.
    if (!buffer.ReadText(key) || !CheckRecordRoom(buffer, 1, "Building state", s.mId) ||
        !buffer.ReadU8(producing) || (producing && !buffer.ReadText(production)) ||
        !CheckRecordRoom(buffer, 5, "Building state", s.mId) || !buffer.ReadU32(index) ||
        !buffer.ReadU8(hasController)) {
        // Asking for one byte more than remains cannot succeed, so a text that runs off the end is
        // reported like a block that is too short.
        CheckRecordRoom(buffer, buffer.GetRemaining() + 1, "Building state", s.mId);
        return false;
    }
    std::unique_ptr<UnitController> controller = hasController ? MakeController(*this) : nullptr;
    if (controller && !controller->Load(buffer))
        return false;

    ObjectDatabase* objects = GetWorldGame().GetObjects();
    // An unknown template name does not fail the record: it is logged, and the building loads with
    // no production.
    const GameThing* prototype = producing && objects ? objects->FindTemplate(production) : nullptr;
    if (producing && !prototype)
        gDebugger << "Building " << s.mId << ": cannot produce unknown " << production.GetText()
                  << '\n'
                  << std::flush;
    gDebugger.Flush();
    mStore = block.mStore;
    std::copy(std::begin(block.mCost), std::end(block.mCost), std::begin(mCost));
    mBuildProgress = block.mBuildProgress;
    mFullScale = block.mFullScale;
    mStartScaleFraction = block.mStartScaleFraction;
    mAnimStartProgress = std::min(block.mAnimStartProgress, kMaxAnimStartProgress);
    mFullScaleProgress = block.mFullScaleProgress;
    mBuildTime = block.mBuildTime;
    mIntAttribute = block.mIntAttribute;
    mBuildCostFactor = block.mBuildCostFactor;
    mProductionCostFactor = block.mProductionCostFactor;
    mRecordValue1 = block.mRecordValue1;
    mRecordValue2 = block.mRecordValue2;
    mFreeProduction = block.mFreeProduction ? 1 : 0;
    mNameKey = key;
    mDisplayName = key;
    mProductionPrototype = prototype;
    mProductionIndex = prototype ? objects->FindTemplateIndex(prototype->mName) : -1;
    (void)index; // the name decides: template order may differ from the writer's
    // What was paid is not in the record; a building under construction keeps its progress.
    std::fill(std::begin(mPaid), std::end(mPaid), 0.0f);
    // The payments are worked out again from the progress: a build cost of 200 at progress 0.25
    // gives 50 paid. A finished building starts with nothing paid, even if it was producing.
    if (mBuildProgress < kCompleteProgress)
        for (int i = 0; i < kAnimaKinds; ++i)
            mPaid[i] = GetBuildCost(i) * std::max(0.0f, mBuildProgress);
    // Without a controller in the record, the building keeps the one it has.
    if (controller)
        mAI = std::move(controller);
    return !buffer.HasFailed();
}
