// scriptasm: the scenario script's text into its section bytes and back.
//
//   scriptasm assemble <text> <section>
//   scriptasm disassemble <section> <text>

#include "tools/scriptasm/ScriptProgram.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace scriptasm;

namespace {

int Fail(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "scriptasm: %s: %s\n", file.c_str(), message.c_str());
    return 1;
}

// The section file is opened only after the text has assembled, so malformed text leaves an
// existing file untouched.
int AssembleFile(const std::string& textPath, const std::string& sectionPath) {
    std::ifstream text(textPath);
    if (!text)
        return Fail(textPath, "cannot open");
    Program program;
    std::string error;
    if (!Assemble(text, program, error))
        return Fail(textPath, error);
    const ByteVector bytes = WriteSection(program);
    // Binary mode stops platforms such as Windows from turning each 0x0A byte into two.
    std::ofstream out(sectionPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : Fail(sectionPath, "cannot write");
}

int DisassembleFile(const std::string& sectionPath, const std::string& textPath) {
    std::ifstream in(sectionPath, std::ios::binary);
    if (!in)
        return Fail(sectionPath, "cannot open");
    // The extra parentheses around the first argument matter: without them this line would declare
    // a function.
    const ByteVector bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Program program;
    std::string error;
    std::size_t offset = 0;
    if (!ReadSection(bytes, offset, program, error))
        return Fail(sectionPath, error);
    // The file must hold one section and nothing else, so the offset has to land exactly on its
    // end. This check also comes before the output is opened, which keeps an existing text file
    // when the input is refused.
    if (offset != bytes.size())
        return Fail(sectionPath, "bytes follow the script section");
    std::ofstream text(textPath);
    Disassemble(program, text);
    return text ? 0 : Fail(textPath, "cannot write");
}

} // namespace

// Exit codes: 0 for success, 1 for a file that failed, 2 for a wrong command line.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "assemble") == 0)
        return AssembleFile(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "disassemble") == 0)
        return DisassembleFile(argv[2], argv[3]);
    std::fprintf(stderr, "usage: scriptasm assemble <text> <section>\n"
                         "       scriptasm disassemble <section> <text>\n");
    return 2;
}
