// The game's executable: the words after the program's name form its command line.

#include "app/WinMain.h"
#include "platform/SingleInstance.h"

#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    // One instance per runtime folder: a host and its clients may run on one machine, each
    // from a folder of its own.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (!error)
        platform::SetInstanceLockDirectory(folder.c_str());
    return WinMain(commandLine.c_str());
}
