// Feeds arbitrary bytes to one model reader (chosen when the target is built). Whatever reads
// successfully is cleaned, optimised and built into a static model, as loading does; then the
// materials the reading made are released so that memory stays flat between runs.

#include "common/renderer/MaterialManager.h"
#include "common/renderer/Renderer.h"
#include "models/ModelData.h"
#include "models/Read3ds.h"
#include "models/ReadSob.h"
#include "models/StaticModel.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

bool ReadInput(const std::uint8_t* data, std::size_t size, ModelData& model) {
#if defined(QV_FUZZ_SOB)
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    ReadSOB reader;
    return reader.Read(stream, &model);
#elif defined(QV_FUZZ_3DS)
    Read3ds reader;
    return reader.Parse(data, size) && reader.BuildModelData(&model);
#else
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    return model.Read(stream);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        ModelData model;
        if (ReadInput(data, size, model) && model.IndicesAreValid()) {
            model.ComputeBounds();
            model.Clean();
            model.Optimize();
            StaticModel built;
            built.Build(&model, nullptr);
            std::stringstream cache;
            model.Write(cache);
            ModelData again;
            again.Read(cache);
        }
    }
    if (gRenderer.mMaterialManager)
        gRenderer.mMaterialManager->ReleaseAll();
    return 0;
}
