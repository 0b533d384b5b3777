/*
 * Turns a scenario's briefing file into lines and breaks their text into rows for the screen. Read
 * keeps each line as text with an optional picture name, and the kept text stays unwrapped. The
 * free functions hold no state: one builds the file name, one works out how many characters fit in
 * a row, and one splits a text by that width. Limits on lines and lengths are applied while
 * reading and logged once at the end.
 */
#include "app/frontend/Briefing.h"

#include "foundation/Debugger.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsBriefingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsBreakAfter(char c) {
    return IsBriefingSpace(c) || c == '.' || c == '!' || c == '?';
}

// One line without its line end (LF, CR LF, or none at the end of the file), cut to
// `maxLength`; false at the end of the file. `cut` tells whether characters were dropped.
bool ReadLine(std::FILE* file, std::string& line, size_t maxLength, bool& cut) {
    line.clear();
    cut = false;
    int c = 0;
    bool any = false;
    // Characters past the limit are still read up to the line end, so the next call starts on a
    // new line. The flag `any` tells an empty line, which returns true, from the end of the file.
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < maxLength)
            line.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

void LogBriefing(std::string_view fileName, const char* what) {
    gDebugger << "Briefing " << fileName << ": " << what << '\n' << std::flush;
    gDebugger.Flush();
}

} // namespace

bool Briefing::Read(std::string_view fileName) {
    mLines.clear();
    std::FILE* file = platform::OpenFile(fileName, "r");
    if (!file)
        return false;
    std::string line;
    bool cut = false, anyCut = false, tooMany = false;
    while (ReadLine(file, line, kMaxLineLength, cut)) {
        anyCut |= cut;
        // Empty lines are skipped before the limit is tested, so they do not count towards the 30.
        if (line.empty())
            continue;
        if (mLines.size() == kMaxLines) {
            tooMany = true;
            break;
        }
        BriefingLine entry;
        const size_t dollar = line.find('$');
        if (dollar == std::string::npos) {
            entry.text = line;
        } else {
            // "Intro $map1 Go north" gives the picture "map1" and the text " Go north"; what
            // stands before the dollar sign is not kept. A name that is too long is cut, but `end`
            // still moves past the whole word, so its tail does not slip into the text.
            size_t end = dollar + 1;
            while (end < line.size() && !IsBriefingSpace(line[end]))
                ++end;
            entry.pictureName =
                line.substr(dollar + 1, std::min(end - dollar - 1, kMaxPictureName));
            entry.text = line.substr(end);
        }
        mLines.push_back(std::move(entry));
    }
    std::fclose(file);
    // The log texts spell out the values of kMaxLineLength and kMaxLines and have to change with
    // them.
    if (anyCut)
        LogBriefing(fileName, "a line longer than 2047 characters was cut");
    if (tooMany)
        LogBriefing(fileName, "more than 30 lines; the rest are not shown");
    return true;
}

std::string MakeBriefingFileName(std::string_view directory, std::string_view scenarioFile,
                                 int32_t language, int32_t screenWidth) {
    // The last four characters are taken as the extension, whatever they are; a name of four or
    // fewer leaves an empty base. "brief/", "Map01.scn", language 9 and width 640 give
    // "brief/Map019.txt". No separator is added after the directory.
    const std::string_view base =
        scenarioFile.substr(0, scenarioFile.size() > 4 ? scenarioFile.size() - 4 : 0);
    std::string name(directory);
    name += base;
    name += std::to_string(language);
    name += screenWidth == 640 ? ".txt" : "low.txt";
    return name;
}

int32_t BriefingWrapWidth(int32_t screenWidth, int32_t widthOfW) {
    // At width 640 the span is 570 - 60 = 510, so a "W" 11 wide gives 510 / 10 = 51 characters. At
    // 800 it is 712 - 75 = 637, and the divisor 9 gives 70.
    const int32_t span = screenWidth * 570 / 640 - screenWidth * 60 / 640;
    int32_t divisor = widthOfW - 1 - (screenWidth != 640 ? 1 : 0);
    // A font narrower than the allowance would divide by zero or less.
    if (divisor < 1)
        divisor = 1;
    return std::max(1, span / divisor);
}

std::vector<std::string> WrapBriefingText(std::string_view text, int32_t wrapWidth) {
    std::vector<std::string> rows;
    const size_t wrap = static_cast<size_t>(std::max(1, wrapWidth));
    size_t at = 0;
    while (at < text.size()) {
        std::string_view rest = text.substr(at);
        size_t take = rest.size();
        bool last = false;
        if (rest.size() > wrap) {
            // Searches back from the wrap width for a break character, which stays in the row. "Go
            // now. Stop" at width 9 takes the 8 characters "Go now. " and leaves "Stop".
            take = wrap;
            while (take > 0 && !IsBreakAfter(rest[take - 1]))
                --take;
            if (take == 0) {
                take = wrap; // no break point: cut here and stop
                last = true;
            }
        }
        std::string_view row = rest.substr(0, take);
        while (!row.empty() && IsBriefingSpace(row.front()))
            row.remove_prefix(1);
        rows.emplace_back(row);
        if (last)
            break;
        // Advances by the untrimmed count, so white space removed from the row is not read again.
        at += take;
    }
    return rows;
}
