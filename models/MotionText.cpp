/*
 * Parses text tokens into a MotionData. ReadMotionText finds the sequence header, sizes the motion
 * from its last frame and lets MotionParser::Block read one bone block after another, with the
 * lookup turning a bone's name into a track. Tokens are consumed strictly in order, so unwanted
 * data is still read to keep the place. The result is built aside and reaches the caller only on
 * success.
 */
#include "models/MotionText.h"

#include "foundation/Debugger.h"
#include "foundation/TokenReader.h"
#include "models/ModelFiles.h"
#include "models/MotionData.h"

#include <cstring>
#include <istream>

namespace {

constexpr std::size_t kMaxNameLength = 255;

class MotionParser {
public:
    // The settings are kept by reference and must outlive the parser.
    MotionParser(std::istream& stream, const MotionTextSettings& settings)
        : mTokens(stream), mSettings(settings) {}

    bool Next() { return mTokens.NextToken(); }
    const char* Token() const { return mTokens.GetToken(); }
    bool Expect(const char* word) { return Next() && std::strcmp(Token(), word) == 0; }

    bool Integer(int& value) { return Next() && ParseInteger(Token(), value); }
    bool Number(float& value) { return Next() && ParseNumber(Token(), value); }

    bool Vector(Vector3& v) { return Number(v.x) && Number(v.y) && Number(v.z); }

    // "Keyword { count" then the caller reads count keys and the closing brace.
    bool OpenKeys(const char* keyword, int& count) {
        return Expect(keyword) && Expect("{") && Integer(count) && count >= 0;
    }

    bool Block(MotionData& motion, const MotionBoneLookup& lookup);

private:
    TokenReader mTokens;
    const MotionTextSettings& mSettings;
};

// A block holds a name, then PositionKeys, RotationKeys and ScaleKeys in that order. The block of
// an unknown bone must be just as well formed, but stores nothing.
bool MotionParser::Block(MotionData& motion, const MotionBoneLookup& lookup) {
    if (!Expect("{") || !Next())
        return false;
    const std::size_t length = std::strlen(Token());
    if (length > kMaxNameLength)
        return false;
    // The name token carries one character too many.
    char name[kMaxNameLength + 1] = {};
    // The zero-filled buffer supplies the terminator: a 5-character token gives a 4-character
    // name. An empty token is singled out because length - 1 would wrap around.
    std::memcpy(name, Token(), length == 0 ? 0 : length - 1);
    MotionBone bone;
    const bool known = lookup && lookup(name, bone) && bone.track >= 0;

    int count = 0;
    if (!OpenKeys("PositionKeys", count))
        return false;
    // Only the root takes positions. If InitRootTrack refuses the count, such as 12 keys for 10
    // frames, the keys are read and dropped.
    const bool positions = known && bone.root && motion.InitRootTrack(count);
    for (int i = 0; i < count; ++i) {
        int frame = 0;
        Vector3 v;
        if (!Integer(frame) || !Vector(v))
            return false;
        if (positions) {
            // Scaling follows the axis change, so importScale applies to the converted axes.
            const Vector3 c = ConvertMotionAxes(mSettings.axisMode, v);
            const Vector3& s = mSettings.importScale;
            motion.SetRootKey(frame, i, Vector3(c.x * s.x, c.y * s.y, c.z * s.z));
        }
    }
    if (!Expect("}") || !OpenKeys("RotationKeys", count))
        return false;
    const bool rotations = known && motion.InitTrack(bone.track, count);
    Quat accumulated;
    for (int i = 0; i < count; ++i) {
        int frame = 0;
        Vector3 axis;
        float w = 0.0f;
        if (!Integer(frame) || !Vector(axis) || !Number(w))
            return false;
        if (rotations) {
            const Vector3 c = ConvertMotionAxes(mSettings.axisMode, axis);
            // Each stored key is the running product of the rotations read so far, newest on the
            // left: key 2 combines rotations 2, 1 and 0, so their order matters. Negating the
            // vector part gives the conjugate.
            accumulated = Quat(-c.x, -c.y, -c.z, w) * accumulated;
            motion.SetTrackKey(bone.track, frame, i, accumulated);
        }
    }
    if (!Expect("}") || !OpenKeys("ScaleKeys", count))
        return false;
    for (int i = 0; i < count; ++i) {
        int frame = 0;
        float ignored = 0.0f;
        if (!Integer(frame))
            return false;
        // Scale is not kept; the seven numbers are read only to reach the next key.
        for (int k = 0; k < 7; ++k) {
            if (!Number(ignored))
                return false;
        }
    }
    return Expect("}") && Expect("}");
}

} // namespace

// Mode 0 turns (1, 2, 3) into (-1, 3, -2) and mode 1 into (1, -2, 3); both flip handedness. Other
// modes change nothing.
Vector3 ConvertMotionAxes(unsigned axisMode, const Vector3& v) {
    switch (axisMode) {
    case 0:
        return {-v.x, v.z, -v.y};
    case 1:
        return {v.x, -v.y, v.z};
    default:
        return v;
    }
}

bool ReadMotionText(std::istream& stream, int boneCount, const MotionBoneLookup& lookup,
                    const MotionTextSettings& settings, MotionData& motion) {
    MotionParser parser(stream, settings);
    bool found = false;
    while (!found && parser.Next())
        found = std::strncmp(parser.Token(), "AnimationSequence", 17) == 0;
    int last = -1;
    // The token before the brace is skipped whatever it is. The text gives the last frame's
    // number, so 29 makes 30 frames.
    bool ok = found && boneCount >= 0 && boneCount <= MotionData::kMaxTracks && parser.Next() &&
              parser.Expect("{") && parser.Integer(last) && last >= 0 &&
              last <= kMaxMotionLastFrame;
    MotionData built(boneCount, last + 1);
    // The first token of another kind ends the motion without an error, and nothing after it is
    // read.
    while (ok && parser.Next() && std::strncmp(parser.Token(), "TransformController", 19) == 0)
        ok = parser.Block(built, lookup);
    if (!ok) {
        LogLine("*** motion text is malformed; the motion is not loaded");
        return false;
    }
    built.mName = motion.mName;
    motion = std::move(built);
    return true;
}
