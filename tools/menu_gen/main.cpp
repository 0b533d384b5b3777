// menu_gen <640 x 480 directory> <320 x 240 directory>
// Writes the front end's pictures for both screen sizes, all of our own design, as 24-bit BMPs.

#include "CommandArt.h"
#include "CreditsArt.h"
#include "EndGameArt.h"
#include "MarkerArt.h"
#include "MenuArt.h"
#include "PanelArt.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: menu_gen <640x480 directory> <320x240 directory>\n");
        return 2;
    }
    const std::string large = argv[1], small = argv[2];
    int failures = 0;
    for (const auto make : {MakeMenuArt, MakeEndGameArt, MakeCreditsArt, MakePanelArt,
                            MakeCommandArt, MakeMarkerArt}) {
        for (const MenuArt& art : make()) {
            const std::string largePath = large + "/" + art.fileName;
            const std::string smallPath = small + "/" + art.fileName;
            if (!art.picture.Save(largePath) || !art.picture.Halved(art.keyed).Save(smallPath)) {
                std::fprintf(stderr, "menu_gen: cannot write %s\n", art.fileName.c_str());
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
