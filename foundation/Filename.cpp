/*
 * Cuts a path into its parts and rebuilds it when one of them is replaced. The getters search the
 * text anew on each call and return copies. The setters join those copies with the new part into a
 * temporary and only then assign it, because the getters read the very text being replaced.
 */
#include "foundation/Filename.h"

#include "platform/FileSystem.h"

#include <string>
#include <string_view>

namespace {

// A view cut out of a path has no terminator at its end; the std::string copy supplies one for
// c_str().
String Make(std::string_view text) {
    return String(std::string(text).c_str());
}

} // namespace

Filename::~Filename() = default;

String Filename::GetDrive() const {
    std::string_view text = GetText();
    const size_t colon = text.find(':');
    return colon == std::string_view::npos ? String("") : Make(text.substr(0, colon + 1));
}

String Filename::GetExtension() const {
    std::string_view text = GetText();
    const size_t dot = text.rfind('.');
    return dot == std::string_view::npos ? String("") : Make(text.substr(dot + 1));
}

String Filename::GetFileName() const {
    std::string_view text = GetText();
    const size_t slash = text.rfind('\\');
    return slash == std::string_view::npos ? Make(text) : Make(text.substr(slash + 1));
}

String Filename::GetBaseName() const {
    std::string_view text = GetText();
    const size_t dot = text.rfind('.');
    if (dot != std::string_view::npos)
        text = text.substr(0, dot);
    const size_t slash = text.rfind('\\');
    return slash == std::string_view::npos ? Make(text) : Make(text.substr(slash + 1));
}

// The directory keeps both outer backslashes but not the drive: "C:\gfx\a.bmp" gives "\gfx\".
String Filename::GetDirectory() const {
    std::string_view text = GetText();
    const size_t slash = text.rfind('\\');
    if (slash == std::string_view::npos)
        return String("");
    text = text.substr(0, slash + 1);
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos)
        text = text.substr(colon + 1);
    return Make(text);
}

void Filename::SetDrive(const String& drive) {
    // An empty drive changes nothing, so this cannot strip a drive.
    if (drive.Length() == 0)
        return;
    Assign((drive + GetDirectory() + GetFileName()).GetText());
}

void Filename::SetFileName(const String& name) {
    Assign((GetDrive() + GetDirectory() + name).GetText());
}

void Filename::SetBaseName(const String& name) {
    Assign((GetDrive() + GetDirectory() + name + "." + GetExtension()).GetText());
}

void Filename::SetExtension(const String& extension) {
    Assign((GetDrive() + GetDirectory() + GetBaseName() + "." + extension).GetText());
}

// A drive in the argument replaces the current one, otherwise that stays: "D:\snd" set on
// "C:\gfx\a.wav" gives "D:\snd\a.wav". An argument that is empty after its drive changes nothing.
void Filename::SetDirectory(const String& directory) {
    std::string_view rest = directory.GetText();
    String drive = GetDrive();
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = Make(rest.substr(0, 2));
        rest = rest.substr(2);
    }
    if (rest.empty())
        return;
    String text = drive + Make(rest);
    if (rest.back() != '\\')
        text += "\\";
    Assign((text + GetFileName()).GetText());
}

bool Filename::Exists() const {
    return HasBuffer() && platform::PathExists(GetText());
}

bool Filename::IsOlderThan(const Filename& other) const {
    uint64_t mine = 0, theirs = 0;
    if (!HasBuffer() || !other.HasBuffer())
        return false;
    if (!platform::GetLastWriteTime(GetText(), mine) ||
        !platform::GetLastWriteTime(other.GetText(), theirs))
        return false;
    // Equal write times count as not older.
    return mine < theirs;
}
