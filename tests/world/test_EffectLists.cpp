// The effect texture lists laid out in the game folder, with the textures the generator drew.

#include "common/renderer/Bmp.h"
#include "common/renderer/MaterialProperties.h"
#include "common/renderer/TextureList.h"
#include "common/renderer/Tga.h"
#include "platform/FileSystem.h"
#include "world/EffectTextures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The file names of the list's blocks ("material <file>").
std::vector<std::string> MaterialFiles(const std::string& text) {
    // Reads word by word, so the layout of the lines doesn't matter. A "material" at the very end
    // with no word after it adds nothing.
    std::vector<std::string> files;
    std::istringstream lines(text);
    std::string word;
    while (lines >> word) {
        if (word == "material" && lines >> word)
            files.push_back(word);
    }
    return files;
}

// The ending picks the reader: .tga in lower case goes to TGA, everything else is read as a
// bitmap. A picture of zero width counts as not loaded.
bool LoadsAsTexture(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (path.ends_with(".tga")) {
        TGA tga;
        return tga.Read(file) && tga.GetWidth() > 0;
    }
    BMP bmp;
    return bmp.Read(file) == BMP::kReadOk && bmp.GetWidth() > 0;
}

class EffectList : public ::testing::TestWithParam<const char*> {};

TEST_P(EffectList, ParsesAndNamesTexturesThatLoad) {
    const std::string path = platform::ResolvePath(std::string("game\\") + GetParam());
    std::ifstream file(path);
    ASSERT_TRUE(file.is_open()) << path;
    std::stringstream text;
    // The text is kept whole because it is gone through twice, by the list parser and by
    // MaterialFiles.
    text << file.rdbuf();

    std::istringstream stream(text.str());
    MaterialPropertiesManager properties;
    EXPECT_GE(ReadTextureList(stream, properties, TextureListContext{}), 1);
    const std::vector<std::string> files = MaterialFiles(text.str());
    // With no names the loop below would pass without having checked a single texture.
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files)
        EXPECT_TRUE(LoadsAsTexture("game/bitmaps/SFX/" + name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Lists, EffectList,
                         ::testing::Values(kAlphaEffectList, kColorKeyEffectList,
                                           kSpecialEffectList));

} // namespace
