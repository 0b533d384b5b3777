// bitmap_gen <font directory> <pointer directory>
// Writes the four bitmap fonts and the mouse pointers, all of our own design, as 24-bit BMPs.

#include "FontSheets.h"
#include "PointerArt.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bitmap_gen <font directory> <pointer directory>\n");
        return 2;
    }
    const std::string fonts = argv[1], pointers = argv[2];
    int failures = 0;
    for (const FontSheetLayout& layout : kFontSheets) {
        const std::string path = fonts + "/" + layout.fileName;
        if (!MakeFontSheet(layout).SaveBmp(path)) {
            std::fprintf(stderr, "bitmap_gen: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    for (const PointerFrame& frame : MakePointers()) {
        const std::string path = pointers + "/" + frame.fileName;
        if (!frame.picture.SaveBmp(path)) {
            std::fprintf(stderr, "bitmap_gen: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
