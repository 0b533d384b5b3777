/*
 * Draws a three-picture button and reports clicks on it: Create fetches the shared pictures
 * through the interface services, Draw picks one by state, and OnLButtonUp hands the command id
 * back to the services.
 */
#include "ui/InterfaceButton.h"

#include "common/renderer/Surface.h"
#include "ui/InterfaceServices.h"

namespace {

Surface* Load(const char* fileName) {
    InterfaceServices* services = GetInterfaceServices();
    // A null result simply leaves the slot empty; Draw tests each picture before using it.
    return fileName && services ? services->GetBitmap(fileName) : nullptr;
}

} // namespace

bool InterfaceButton::Create(const platform::Rect* rect, const char* normal, const char* selected,
                             const char* rollover, uint32_t commandId) {
    GIControl::Create(rect);
    mNormal = Load(normal);
    mSelected = Load(selected);
    mRollover = Load(rollover);
    mState = kNormal;
    mCommandId = commandId;
    return true;
}

bool InterfaceButton::OnLButtonUp(int32_t x, int32_t y) {
    if (!Contains(x, y))
        return false;
    // The click counts as handled even when no services are there to receive it.
    if (InterfaceServices* services = GetInterfaceServices())
        services->OnInterfaceButton(mCommandId);
    return true;
}

void InterfaceButton::Draw(Surface* target, int32_t x, int32_t y) {
    Surface* picture = mNormal;
    if (mState == kSelected && mSelected)
        picture = mSelected;
    else if (mState == kRollover && mRollover)
        picture = mRollover;
    if (picture && target)
        picture->BlitNoScale(*target, x, y, 0);
}
