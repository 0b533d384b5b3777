#pragma once
// The program's growable array. Its element accessor grows the array to the index it is given,
// on a read exactly as on a write, in whole multiples of the growth step, and raises the count
// to index + 1. The count is the array's length: loops run to GetCount(), since touching an
// index at or past it lengthens the array.
//
// New storage is value-initialised (class elements default-constructed, plain ones zero) and
// the kept elements are copied into it by assignment.
//
// Growth through the accessor keeps the storage it replaces alive until the next such growth
// (or SetSize, assignment, destruction). `a[j] = a[i]` evaluates a[i] first; when a[j] then
// grows the array, that reference must still name a live element. Append with an element of
// its own array is safe for the same reason.
//
// The capacity follows the step rule above, but the storage behind it grows at least by half
// each time it must be replaced, so appending one at a time costs constant time on average
// whatever the step. Storage past the capacity is always held value-initialised, so a capacity
// that grows within it looks exactly like fresh storage.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

template <typename T>
class DynamicArray {
public:
    explicit DynamicArray(int growthStep = 1)
        : mData(new T[StepOrOne(growthStep)]()), mCapacity(StepOrOne(growthStep)),
          mStorage(mCapacity), mGrowthStep(StepOrOne(growthStep)) {}

    DynamicArray(const DynamicArray& other)
        : mData(Allocate(other.mCapacity)), mCapacity(other.mCapacity), mStorage(mCapacity),
          mCount(other.mCount), mGrowthStep(other.mGrowthStep) {
        CopyElements(other.mData, mData, mCount);
    }

    virtual ~DynamicArray() {
        delete[] mData;
        delete[] mRetired;
    }

    // Takes the other's capacity, count and growth step; the busy flag stays.
    DynamicArray& operator=(const DynamicArray& other) {
        if (this == &other)
            return *this;
        T* fresh = Allocate(other.mCapacity);
        CopyElements(other.mData, fresh, other.mCount);
        ReplaceStorage(fresh, other.mCapacity, other.mCapacity, false);
        mCount = other.mCount;
        mGrowthStep = other.mGrowthStep;
        return *this;
    }

    // Grows when index >= capacity; a negative index, or one whose capacity would not fit in
    // an int, throws instead of touching memory outside the array.
    T& operator[](int index) {
        if (index < 0)
            throw std::out_of_range("DynamicArray: negative index");
        if (index >= mCapacity) {
            const int64_t steps = (int64_t(index) - mCapacity) / mGrowthStep + 1;
            Resize(CheckedCapacity(mCapacity + steps * mGrowthStep), mCount, true);
        }
        if (index >= mCount)
            mCount = index + 1;
        return mData[index];
    }

    // Count becomes n (a negative n counts as 0); storage becomes the fewest whole steps that
    // hold n, at least one, and is only replaced when that differs from the capacity: then
    // min(n, count) elements are kept. Within the same capacity nothing is touched, so raising
    // the count again exposes the old elements.
    void SetSize(int n) {
        if (n < 0)
            n = 0;
        const int64_t blocks = n == 0 ? 1 : (int64_t(n) - 1) / mGrowthStep + 1;
        const int capacity = CheckedCapacity(blocks * mGrowthStep);
        if (capacity != mCapacity)
            Resize(capacity, n < mCount ? n : mCount, false);
        mCount = n;
    }

    // Stores a copy of value at index count and returns that index.
    int Append(const T& value) {
        const int index = mCount;
        mBusy = true;
        (*this)[index] = value;
        mBusy = false;
        return index;
    }

    // Index of the first element below count equal to value, or -1.
    int Find(const T& value) const {
        for (int i = 0; i < mCount; ++i) {
            if (mData[i] == value)
                return i;
        }
        return -1;
    }

    int GetCount() const { return mCount; }
    int GetCapacity() const { return mCapacity; }
    int GetGrowthStep() const { return mGrowthStep; }
    // Later growth uses the new step; the storage stays as it is.
    void SetGrowthStep(int step) { mGrowthStep = StepOrOne(step); }
    bool IsBusy() const { return mBusy; }
    // The elements, contiguous; valid until the array next grows or is resized.
    T* GetData() { return mData; }
    const T* GetData() const { return mData; }

private:
    static int StepOrOne(int step) { return step < 1 ? 1 : step; }

    static int CheckedCapacity(int64_t capacity) {
        if (capacity < 1)
            throw std::length_error("DynamicArray: capacity below one");
        if (capacity > std::numeric_limits<int>::max())
            throw std::length_error("DynamicArray: capacity too large");
        return int(capacity);
    }

    // Value-initialised storage for a capacity. The count goes to the allocation unsigned: at
    // link-time optimisation the compiler does not always carry the checks above this far, and
    // a signed int could be negative, its size then past any object's.
    static T* Allocate(int64_t capacity) { return new T[unsigned(CheckedCapacity(capacity))](); }

    static void CopyElements(const T* from, T* to, int count) {
        for (int i = 0; i < count; ++i)
            to[i] = from[i];
    }

    // The capacity becomes capacity with the first keep elements as they were and the rest
    // value-initialised, as if in fresh storage.
    void Resize(int capacity, int keep, bool keepOldAlive) {
        if (capacity <= mStorage && int64_t(capacity) * 4 >= mStorage) {
            if (keepOldAlive) { // the growth the last one's storage was kept alive for is over
                delete[] mRetired;
                mRetired = nullptr;
            }
            // Past the old capacity everything is value-initialised already.
            for (int i = keep; i < mCapacity; ++i)
                mData[i] = T();
            mCapacity = capacity;
            return;
        }
        int storage = capacity;
        if (keepOldAlive && capacity > mStorage) // growing: by half at least
            storage = CheckedCapacity(
                std::max<int64_t>(capacity, std::min<int64_t>(int64_t(mStorage) * 3 / 2,
                                                              std::numeric_limits<int>::max())));
        T* fresh = Allocate(storage);
        CopyElements(mData, fresh, keep);
        ReplaceStorage(fresh, capacity, storage, keepOldAlive);
    }

    void ReplaceStorage(T* fresh, int capacity, int storage, bool keepOldAlive) {
        delete[] mRetired;
        mRetired = nullptr;
        if (keepOldAlive)
            mRetired = mData;
        else
            delete[] mData;
        mData = fresh;
        mCapacity = capacity;
        mStorage = storage;
    }

    T* mData;
    int mCapacity;
    int mStorage; // elements allocated, the capacity or more
    int mCount = 0;
    int mGrowthStep;
    bool mBusy = false;
    T* mRetired = nullptr; // the storage replaced by the last growth, see above
};
