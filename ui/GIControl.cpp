/*
 * Keeps the one services pointer the controls share and looks tooltip keys up through it; without
 * services, a key or a text, the caller's buffer stays as it was.
 */
#include "ui/GIControl.h"

#include "ui/InterfaceServices.h"

#include <cstring>

namespace {

InterfaceServices* gServices = nullptr;

} // namespace

void SetInterfaceServices(InterfaceServices* services) {
    gServices = services;
}

InterfaceServices* GetInterfaceServices() {
    return gServices;
}

bool GIControl::Create(const platform::Rect* rect) {
    if (rect)
        mRect = *rect;
    return true;
}

void GIControl::GetTooltip(int32_t, int32_t, char* out) {
    const char* text = gServices && mTooltipKey ? gServices->GetString(mTooltipKey) : nullptr;
    if (text)
        std::strncpy(out, text, kTooltipSize);
}
