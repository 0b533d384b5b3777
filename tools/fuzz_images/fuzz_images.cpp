// Feeds arbitrary bytes to the image readers. The first byte chooses the reader; whatever reads
// successfully is converted, shrunk and written to an RSB file and read back, as loading does.

#include "common/renderer/Bmp.h"
#include "common/renderer/ImageConverter.h"
#include "common/renderer/Tga.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

void Exercise(ImageConverter& image) {
    const int width = image.GetWidth(), height = image.GetHeight();
    image.Resample(width > 1 ? width / 2 : 1, height > 1 ? height / 2 : 1, true,
                   Color(255, 0, 255, 255));
    std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
    if (image.WriteRSB(file)) {
        ImageConverter again;
        again.ReadRSB(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t selector = data[0];
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                          std::ios::binary);
    const bool palette = (selector & 4) != 0;
    ImageConverter image;
    switch (selector & 3) {
    case 0: {
        BMP bmp;
        if (bmp.Read(in) == BMP::kReadOk && image.FromBMP(bmp, palette))
            Exercise(image);
        break;
    }
    case 1: {
        TGA tga;
        if (tga.Read(in) && image.FromTGA(tga, palette))
            Exercise(image);
        break;
    }
    default:
        if (image.ReadRSB(in))
            Exercise(image);
        break;
    }
    return 0;
}
