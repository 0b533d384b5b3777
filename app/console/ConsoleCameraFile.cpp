// Console commands that save, restore and report the viewpoint's placement.
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsoleSupport.h"
#include "common/math/Quat.h"
#include "foundation/Debugger.h"
#include "platform/FileSystem.h"
#include "ui/Spectre.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

namespace console {

namespace {

constexpr const char* kCameraFileName = "DBGcam.poo";
// A placement is two short tuples; anything longer is not one of ours and is not read whole.
constexpr size_t kCameraFileLimit = 1024;

bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// False means the file could not be opened. An empty file still gives true with empty text, and it
// is left to ParsePlacement to turn that down.
bool ReadCameraFile(std::string& text) {
    FILE* file = platform::OpenFile(kCameraFileName, "rb");
    if (!file)
        return false;
    text.resize(kCameraFileLimit);
    // The text is first sized to the limit as a read buffer, then cut to the bytes that arrived,
    // so no padding reaches the parser.
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return true;
}

// The readers leave a value alone when the text runs out before it: every value starts as
// NaN so that a short file shows.
bool ParsePlacement(const std::string& text, Vector3& position, Quat& orientation) {
    constexpr float kUnread = std::numeric_limits<float>::quiet_NaN();
    position = Vector3(kUnread, kUnread, kUnread);
    orientation = Quat(kUnread, kUnread, kUnread, kUnread);
    std::istringstream stream(text);
    Vector3::ReadText(stream, position);
    Quat::ReadTextUnnormalized(stream, orientation);
    if (stream.fail() || !IsFinite(position))
        return false;
    // A NaN left in the quaternion carries into this product, so one test covers all its parts. A
    // zero length is refused as well, since Normalize would have nothing to scale.
    const float lengthSquared = orientation.Dot(orientation);
    if (!std::isfinite(lengthSquared) || lengthSquared <= 0.0f)
        return false;
    orientation.Normalize();
    return true;
}

void LogDamagedCameraFile() {
    gDebugger << kCameraFileName << " holds no placement" << '\n' << std::flush;
    gDebugger.Flush();
}

} // namespace

bool SaveCam() {
    const Spectre* viewpoint = GetViewpoint();
    if (!viewpoint)
        return false;
    std::ostringstream text;
    // Nine significant digits are enough for a float to read back as the same value, so a saved
    // placement is restored without drift.
    text.precision(std::numeric_limits<float>::max_digits10);
    text << viewpoint->s.mPosition << viewpoint->mOrientation;
    const std::string bytes = text.str();
    FILE* file = platform::OpenFile(kCameraFileName, "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may not leave the process until the close, so a failed close makes the save
    // fail even when fwrite took everything.
    if (file && std::fclose(file) != 0)
        return false;
    if (!written) {
        gDebugger << "could not write " << kCameraFileName << '\n' << std::flush;
        gDebugger.Flush();
    }
    return written;
}

bool LoadCam() {
    Spectre* viewpoint = GetViewpoint();
    std::string text;
    // The file is opened last, after the network and viewpoint tests have passed.
    if (RefusedWhenNetworked() || !viewpoint || !ReadCameraFile(text))
        return false;
    Vector3 position;
    Quat orientation;
    // Parsing fills locals, so a damaged file leaves the viewpoint where it was.
    if (!ParsePlacement(text, position, orientation)) {
        LogDamagedCameraFile();
        return false;
    }
    viewpoint->SetPlacement(position, orientation);
    return true;
}

bool GetCam() {
    const Spectre* viewpoint = GetViewpoint();
    if (!viewpoint)
        return false;
    Vector3 axis;
    // The elevation is the angle between the turned x axis and the horizontal plane. An axis of
    // (0.6, 0, 0.8) gives atan2(0.8, 0.6), about 53 degrees; one pointing straight up gives 90,
    // because atan2 accepts a zero second argument.
    viewpoint->mOrientation.Rotate(Vector3(1.0f, 0.0f, 0.0f), axis);
    const float elevation =
        std::atan2(axis.z, std::sqrt(axis.x * axis.x + axis.y * axis.y)) * 180.0f / 3.14159265f;
    gDebugger << "camera is " << elevation << " degrees from the horizon." << '\n';
    gDebugger << "quat = " << viewpoint->mOrientation << '\n';
    gDebugger << "position is " << viewpoint->s.mPosition << '\n' << std::flush;
    gDebugger.Flush();
    return true;
}

} // namespace console
