#pragma once
// The application as the interface sees it, with bitmaps the test or benchmark made itself.

#include "common/renderer/Surface.h"
#include "tests/fakes/FakeGameIntfHost.h"

#include <map>
#include <memory>
#include <string>

class PictureHost : public FakeGameIntfHost {
public:
    Surface* GetBitmap(const char* name) override {
        const auto it = mPictures.find(name ? name : "");
        return it == mPictures.end() ? nullptr : it->second.get();
    }
    std::map<std::string, std::unique_ptr<Surface>> mPictures;
};
