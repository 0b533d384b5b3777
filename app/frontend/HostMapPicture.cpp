#include "app/frontend/HostMapPicture.h"

#include "app/frontend/MenuFlow.h"
#include "app/frontend/MenuPage.h"
#include "app/frontend/MenuPageDrawing.h"
#include "common/renderer/Surface.h"

#include <algorithm>

namespace {

constexpr int32_t kMapItem = 16; // the host page's map choice

// The picture of the map last drawn, held while the page shows that map: asking the renderer
// for it every frame would read it again each time.
struct ShownPicture {
    std::string name;
    Surface* picture = nullptr;
};
ShownPicture gShown;

} // namespace

std::string HostMapPictureName(std::string mapName) {
    if (mapName.empty())
        return {};
    std::replace(mapName.begin(), mapName.end(), ' ', '_');
    return mapName + "Map.bmp";
}

void DrawHostMapPicture(Surface& target) {
    const MenuPage* page = GetMenuPage();
    const MenuItem* item = page ? page->GetItem(kMapItem) : nullptr;
    const std::string name = HostMapPictureName(item ? item->text : std::string());
    if (name != gShown.name) {
        ReleaseMenuBitmap(gShown.picture);
        gShown = {name, name.empty() ? nullptr : GetMenuBitmap(name.c_str(), false)};
    }
    if (!gShown.picture || !page)
        return;
    const int32_t width = page->GetScreenWidth(), height = page->GetScreenHeight();
    const int32_t margin = width / 32;
    BlitClipped(*gShown.picture, target, width - margin - gShown.picture->Width(),
                height - margin - gShown.picture->Height());
}

void ForgetHostMapPicture() {
    ReleaseMenuBitmap(gShown.picture);
    gShown = {};
}
