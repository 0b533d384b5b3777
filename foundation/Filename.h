#pragma once
// A String that holds a path in the game's own syntax: drive up to the first ':', backslash
// separators, extension after the last '.'. The parts are taken from the text as written;
// the file-system queries go through the platform's path mapping.

#include "foundation/String.h"

class Filename : public String {
public:
    Filename() = default;
    Filename(const char* text) : String(text) {}     // NOLINT: names convert implicitly
    Filename(const String& other) : String(other) {} // NOLINT
    Filename(const Filename& other) = default;
    ~Filename() override;

    Filename& operator=(const char* text) {
        String::operator=(text);
        return *this;
    }
    Filename& operator=(const String& other) {
        String::operator=(other);
        return *this;
    }
    Filename& operator=(const Filename& other) {
        String::operator=(other);
        return *this;
    }

    String GetDrive() const;
    String GetDirectory() const;
    String GetFileName() const;
    String GetBaseName() const;
    String GetExtension() const;

    void SetDrive(const String& drive);
    void SetDirectory(const String& directory);
    void SetFileName(const String& name);
    void SetBaseName(const String& name);
    void SetExtension(const String& extension);

    bool Exists() const;
    // True only when both files exist and this one was written earlier.
    bool IsOlderThan(const Filename& other) const;
};
