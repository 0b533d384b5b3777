#pragma once
// A page of the information window that records every operation that reaches it, answers picks
// with its tag and clears its interior when rebuilt.

#include "ui/InfoView.h"

#include "common/math/Vector3.h"

#include <string>
#include <vector>

namespace infopane_test {

// A page that records what reaches it and paints its interior one colour.
class RecordingPane : public InfoPane {
public:
    RecordingPane(InfoFrame* frame, std::vector<std::string>& log, int32_t tag)
        : InfoPane(frame), mLog(log), mTag(tag) {}
    void Rebuild() override {
        ++mRebuilds;
        InfoView::ClearInterior(*mFrame);
    }
    void Scroll(int32_t dx, int32_t dy, bool pressed) override {
        Note("scroll " + std::to_string(dx) + " " + std::to_string(dy) + " " +
             std::to_string(pressed));
    }
    void Zoom(int32_t delta, int32_t x, int32_t y) override {
        Note("zoom " + std::to_string(delta) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    bool GetObjectsInRect(std::vector<int32_t>& ids, int32_t x1, int32_t, int32_t,
                          int32_t) override {
        Note("rect");
        if (!mPicksObjects)
            return false;
        ids.push_back(mPickId ? mPickId : mTag * 100 + x1);
        return true;
    }
    bool ScreenToWorld(Vector3& out, int32_t x, int32_t y) override {
        Note("world");
        out = Vector3(float(x), float(y), float(mTag));
        return mMapsPoints;
    }
    void Toggle(bool on) override { Note(on ? "toggle on" : "toggle off"); }

    int mRebuilds = 0;
    bool mPicksObjects = true; // with the id it was given, else one made of its tag and x1
    int32_t mPickId = 0;
    bool mMapsPoints = true;

private:
    void Note(const std::string& what) { mLog.push_back(std::to_string(mTag) + " " + what); }
    std::vector<std::string>& mLog;
    int32_t mTag;
};

} // namespace infopane_test
