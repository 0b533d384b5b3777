/*
 * Parses a texture list word by word into material property records. ReadAll looks for "material"
 * and hands over to ReadBlock, which fills one record through ReadEntry until "end" and only then
 * stores it. The readers share the current token, kept in lower case for matching and in its raw
 * spelling for names, so each Next call replaces what the one before it read. A false result from
 * a reader means the input ran out, and it travels up until the block is dropped.
 */
#include "common/renderer/TextureList.h"

#include "common/renderer/MaterialProperties.h"
#include "common/renderer/TextureManager.h"
#include "foundation/Debugger.h"
#include "foundation/TokenReader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxMipLevels = 16;

class ListReader {
public:
    ListReader(std::istream& stream, MaterialPropertiesManager& properties,
               const TextureListContext& context)
        : mTokens(stream), mProperties(properties), mContext(context) {}

    int ReadAll() {
        int blocks = 0;
        while (Next()) {
            // Words between blocks are skipped, and a block that is cut off is not counted.
            if (mToken == "material" && ReadBlock())
                ++blocks;
        }
        return blocks;
    }

private:
    // False at the end of the input; the token is lower-cased.
    bool Next() {
        if (!mTokens.NextToken())
            return false;
        // Both spellings are kept: keywords are compared in lower case, while frame names use the
        // raw text.
        mRaw = mTokens.GetToken();
        mToken = mRaw;
        for (char& c : mToken)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return true;
    }
    bool NextInt(int& value) {
        if (!Next())
            return false;
        // A word that is not a number reads as 0 and is still consumed, so false is left to mean
        // the end of the input.
        value = std::atoi(mToken.c_str());
        return true;
    }
    bool NextFloat(float& value) {
        if (!Next())
            return false;
        value = static_cast<float>(std::atof(mToken.c_str()));
        return true;
    }
    bool NextBytes(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) {
        int x = 0, y = 0, z = 0;
        if (!NextInt(x) || !NextInt(y) || !NextInt(z))
            return false;
        // Only the low 8 bits are kept: 255 stays 255, while 256 becomes 0.
        a = static_cast<std::uint8_t>(x);
        b = static_cast<std::uint8_t>(y);
        c = static_cast<std::uint8_t>(z);
        return true;
    }

    // False when the input ends inside the block: the block is then dropped.
    bool ReadBlock() {
        if (!Next())
            return false;
        const String key = TextureKey(mToken.c_str());
        MaterialProperties record;
        for (;;) {
            if (!Next()) {
                Log(key, "ends inside its block; the block is dropped");
                return false;
            }
            if (mToken == "end") {
                // The record reaches the manager only here, so a block without its "end" leaves no
                // partial properties behind.
                mProperties.AddProperties(key, record);
                return true;
            }
            if (!ReadEntry(key, record)) {
                Log(key, "ends inside its block; the block is dropped");
                return false;
            }
        }
    }

    // False at the end of the input.
    bool ReadEntry(const String& key, MaterialProperties& r) {
        if (mToken == "colorkey") {
            if (!NextBytes(r.mColorKeyR, r.mColorKeyG, r.mColorKeyB))
                return false;
            // A colour key implies transparency, so the entry needs no separate "transparent".
            r.mHasColorKey = 1;
            r.mTransparent = 1;
        } else if (mToken == "illuminate") {
            return NextFloat(r.mIlluminate);
        } else if (mToken == "light") {
            return NextBytes(r.mLightR, r.mLightG, r.mLightB);
        } else if (mToken == "noflip") {
            r.mFlip = 0;
        } else if (mToken == "noblow") {
            r.mBlow = 0;
        } else if (mToken == "transparent") {
            int n = 0;
            if (!NextInt(n))
                return false;
            r.mTransparent = 1;
            r.mTransparency = static_cast<std::uint8_t>(n);
        } else if (mToken == "textureformat") {
            // Five values are read: a palettised flag, then the red, green, blue and alpha bit
            // counts. "textureformat 0 5 6 5 0" asks for an unpalettised 5-6-5 format. When none
            // matches, the index is -1 and the loader keeps its current format.
            int p = 0, red = 0, green = 0, blue = 0, alpha = 0;
            if (!NextInt(p) || !NextInt(red) || !NextInt(green) || !NextInt(blue) ||
                !NextInt(alpha))
                return false;
            r.mTextureFormatIndex =
                mContext.textures
                    ? mContext.textures->FindTextureFormat(p != 0, red, green, blue, alpha)
                    : -1;
            // Asking for alpha bits also marks the material transparent, with the bit count itself
            // stored as the transparency.
            if (alpha != 0) {
                r.mTransparent = 1;
                r.mTransparency = static_cast<std::uint8_t>(alpha);
            }
        } else if (mToken == "mipmap") {
            int n = 0;
            if (!NextInt(n))
                return false;
            // The count has been read by now even on a software device, so the next word is still
            // taken as an entry. On hardware it is clamped to 0..16: -3 becomes 0 and 20 becomes
            // 16.
            if (mContext.hardwareDevice)
                r.mMipLevels = n < 0 ? 0 : n > kMaxMipLevels ? kMaxMipLevels : n;
        } else if (mToken == "scroll") {
            if (!NextInt(r.mScrollMode) || !NextFloat(r.mScrollU) || !NextFloat(r.mScrollV))
                return false;
            r.mScrolling = 1;
        } else if (mToken == "animated") {
            return ReadAnimation(key, r);
        }
        return true; // anything else is skipped
    }

    bool ReadAnimation(const String& key, MaterialProperties& r) {
        int count = 0;
        if (!NextInt(r.mAnimationMode) || !NextFloat(r.mFrameTime) || !NextInt(count))
            return false;
        // Written as a negated >= because every comparison with NaN is false, which a plain < test
        // would let through.
        if (!(r.mFrameTime >= kMinFrameTime)) // also catches NaN
            r.mFrameTime = kMinFrameTime;
        // With no frames to read, the material stays unanimated, though its mode and frame time
        // are already stored.
        if (count <= 0)
            return true;
        if (count > kMaxAnimationFrames) {
            // The names that follow are skipped like unknown words up to "end".
            Log(key, "asks for too many animation frames; the animation is ignored");
            return true;
        }
        r.mFrameNames.SetSize(count);
        for (int i = 0; i < count; ++i) {
            if (!Next())
                return false;
            r.mFrameNames[i] = mRaw.c_str();
        }
        // Set only once all the names are in, so an animated record has its full set of frames.
        r.mAnimated = 1;
        return true;
    }

    void Log(const String& key, const char* problem) {
        gDebugger << "Texture list: material [" << key << "] " << problem << '\n' << std::flush;
        gDebugger.Flush();
    }

    TokenReader mTokens;
    MaterialPropertiesManager& mProperties;
    const TextureListContext& mContext;
    std::string mRaw;
    std::string mToken;
};

} // namespace

int ReadTextureList(std::istream& stream, MaterialPropertiesManager& properties,
                    const TextureListContext& context) {
    ListReader reader(stream, properties, context);
    return reader.ReadAll();
}
