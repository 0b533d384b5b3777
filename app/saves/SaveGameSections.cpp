/*
 * Calls one section through a member pointer and turns a file error, a refusal or a wrong byte
 * count into a single false.
 */
#include "app/saves/SaveGameSections.h"

#include "foundation/SaveGameFile.h"

#include <string>

bool RunSaveSection(SaveGameFile& file, SaveGameSections& sections,
                    bool (SaveGameSections::*section)(SaveGameFile&), const char* name,
                    std::size_t expectedSize) {
    if (file.HasFailed())
        return false;
    const uint64_t start = file.GetOffset();
    const bool done = (sections.*section)(file);
    // Checked before the section's own result, so an error the file already holds is not reported
    // a second time under the section's name.
    if (file.HasFailed())
        return false;
    if (!done) {
        file.Fail(std::string("the ") + name + " section failed");
        return false;
    }
    // The size is the distance the file offset moved: a terrain section running from 6000 to 6012
    // took the expected 12 bytes.
    const uint64_t size = file.GetOffset() - start;
    if (expectedSize != 0 && size != expectedSize) {
        file.Fail(std::string("the ") + name + " section took " + std::to_string(size) +
                  " bytes instead of " + std::to_string(expectedSize));
        return false;
    }
    return true;
}
