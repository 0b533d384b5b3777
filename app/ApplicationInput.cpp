/*
 * Lets the input handler query and steer the application through the InputHost interface. One
 * object without state of its own serves all callers and reads gApplication anew on each call, so
 * a changed screen or setting shows at once. Where the screens, menu page or settings do not
 * exist, the queries fall back to fixed answers.
 */
#include "app/ApplicationInput.h"

#include "app/Application.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/ScreenManager.h"
#include "app/settings/KeyBindings.h"
#include "app/settings/Settings.h"
#include "platform/window/Window.h"
#include "ui/InputHandler.h"

namespace {

class ApplicationInputHost : public InputHost {
public:
    int32_t GetCurrentScreen() const override {
        return gApplication.mScreens ? gApplication.mScreens->GetCurrentScreen() : 0;
    }
    // Keys reach a menu page's text field as they come, with their repeats held back.
    bool IsMenuPageActive() const override {
        return gApplication.mMenuPage && gApplication.mMenuPage->IsEditing();
    }
    int32_t GetMouseSpeed() const override {
        return gApplication.mSettings ? gApplication.mSettings->MouseSpeed : 5;
    }
    uint8_t GetKeyEvent(int32_t keyCode) const override {
        const Settings* settings = gApplication.mSettings;
        // The range check guards the array access below; a code outside the key map gives 0, as
        // missing settings do.
        if (!settings || keyCode < 0 || keyCode >= kKeyCodeCount)
            return 0;
        return settings->KeyMap[keyCode];
    }
    int32_t GetScreenWidth() const override { return gApplication.GetScreenWidth(); }
    int32_t GetScreenHeight() const override { return gApplication.GetScreenHeight(); }
    void CaptureMouse() override { platform::CaptureMouse(gApplication.mWindow); }
    void ReleaseCapture() override { platform::ReleaseMouseCapture(); }
    void SetCursorPos(int32_t x, int32_t y) override {
        platform::SetCursorPos(gApplication.mWindow, x, y);
    }
};

ApplicationInputHost gHost;

} // namespace

// The object lives as long as the program; callers must not delete it.
InputHost& GetApplicationInputHost() {
    return gHost;
}
