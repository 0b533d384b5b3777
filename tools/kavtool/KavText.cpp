/*
 * Turns scenario text into a Scenario and back, and moves the script and the texture map between
 * their own files and the scenario. Parsing splits each line into tokens and hands them to one
 * parser object, which remembers the open block and has field values written straight into the
 * record that block fills. Script group names are only noted while parsing; LoadScript turns them
 * into indices once the script is assembled. Parsing must therefore come before LoadScript and
 * LoadTextureMap, which use the file names, references, terrain size and texture records it
 * leaves.
 */
#include "tools/kavtool/KavText.h"

#include "tools/kavtool/KavFields.h"
#include "tools/scriptasm/ScriptProgram.h"

#include <cstdlib>

#include <fstream>
#include <istream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <strings.h>

namespace kavtool {
namespace {

enum class Block { None, Environment, Texture, Template, Instance };

// The parser's state between lines.
class TextParser {
public:
    explicit TextParser(Scenario& out) : mOut(out) {}

    bool Line(const std::vector<Token>& tokens, std::string& error) {
        // While a block is open its lines are fields, so a word such as layer is not read as a
        // statement until end has closed the block. The pointers into the record vectors rest on
        // this, as no record can be added meanwhile.
        if (mBlock != Block::None)
            return BlockLine(tokens, error);
        return Statement(tokens, error);
    }

    bool Finish(std::string& error) {
        // Runs after the last line, for what no single line can show: a block still open, or a
        // terrain that was never named. An empty quoted terrain name is refused here too.
        if (mBlock != Block::None) {
            error = "the block opened at line " + std::to_string(mBlockLine) + " has no end";
            return false;
        }
        if (mOut.terrainName.empty()) {
            error = "the scenario names no terrain (a terrain line is needed)";
            return false;
        }
        return true;
    }

    void SetLine(int line) { mLine = line; }

private:
    bool Statement(const std::vector<Token>& t, std::string& error) {
        const std::string& word = t[0].text;
        // Each test pairs a word with Count, which sets error when the number of values is wrong.
        // No later test then succeeds, and the check at the end keeps that message instead of
        // calling the word unknown.
        if (word == "scenario" && Count(t, 2, error)) {
            mOut.name = t[1].text;
            return NameFits(mOut.name, 32, error);
        }
        if (word == "script" && Count(t, 2, error)) {
            mOut.scriptFile = t[1].text;
            return true;
        }
        // A quoted value is a group name even if it looks like a number: 12 in quotes names a
        // group, while a bare 12 or -1 goes on to the next test as an index.
        if (word == "script_start" && Count(t, 2, error) && (t[1].quoted || !IsNumber(t[1]))) {
            mOut.scriptStartName = t[1].text;
            return true;
        }
        if (word == "script_start" && error.empty()) {
            std::uint32_t bits = 0;
            const bool ok = Number(t[0], t[1], FieldType::I32, bits, error);
            mOut.scriptStart = std::int32_t(bits);
            return ok;
        }
        if (word == "victory" && Count(t, 2, error))
            return Number(t[0], t[1], FieldType::U32, mOut.victoryCode, error);
        if (word == "environment" && Count(t, 1, error))
            return Open(Block::Environment, EnvironmentLayout(), mOut.environment);
        if (word == "terrain" && Count(t, 4, error)) {
            mOut.terrainName = t[1].text;
            return NameFits(mOut.terrainName, 256, error) &&
                   Number(t[0], t[2], FieldType::U32, mOut.cellsPerRow, error) &&
                   Number(t[0], t[3], FieldType::U32, mOut.cellsPerColumn, error) &&
                   TerrainSize(error);
        }
        if (word == "terrain_reserved" && Count(t, 2, error))
            return Number(t[0], t[1], FieldType::U32, mOut.terrainReserved, error);
        if (word == "texture_map" && Count(t, 2, error)) {
            mOut.textureMapFile = t[1].text;
            return true;
        }
        if (word == "texture" && Count(t, 2, error))
            return Texture(t[1].text, error);
        if (word == "template" && Count(t, 3, error))
            return Template(t[1].text, t[2].text, error);
        if (word == "layer" && Count(t, 2, error)) {
            mOut.layers.push_back({t[1].text, {}});
            return NameFits(t[1].text, 256, error);
        }
        if (word == "instance" && (t.size() == 2 || Count(t, 3, error)))
            return Instance(t[1].text, t.size() == 3 ? t[2].text : std::string(), error);
        if (error.empty())
            error = "\"" + word + "\" is not a statement";
        return false;
    }

    bool BlockLine(const std::vector<Token>& tokens, std::string& error) {
        if (tokens[0].text == "end" && Count(tokens, 1, error)) {
            const bool instance = mBlock == Block::Instance;
            mBlock = Block::None;
            mSeen.clear();
            // Only an instance has its id checked, and only at end, because the field may come on
            // any line of the block or from the template. mBlock is already None here, but mLayout
            // and mBytes still point to the record.
            return !instance || InstanceIdIsNew(error);
        }
        if (!error.empty())
            return false;
        // The set holds the words used in this block and refuses a second line for the same field.
        // It is emptied at end, so the next block may use the same words.
        if (!mSeen.insert(tokens[0].text).second) {
            error = tokens[0].text + " is given twice in this block";
            return false;
        }
        if (tokens[0].text == "script" && tokens.size() == 2 && tokens[1].quoted &&
            (mBlock == Block::Template || mBlock == Block::Instance))
            return GroupByName(tokens[1].text);
        return ParseFieldLine(*mLayout, tokens, *mBytes, error);
    }

    // The object's script group by name, filled in when the script is assembled.
    bool GroupByName(const std::string& name) {
        // Keeps indices, not a pointer to the bytes, since records added later can make the
        // vectors move their elements. The open block's record is the last one pushed, hence size
        // - 1: with three templates the reference holds index 2.
        GroupReference reference;
        reference.name = name;
        reference.line = mLine;
        reference.offset = mLayout->GetOffset(std::size_t(mLayout->Find("script")));
        if (mBlock == Block::Template) {
            reference.templateIndex = std::int32_t(mOut.templates.size() - 1);
        } else {
            reference.layer = mOut.layers.size() - 1;
            reference.instance = mOut.layers.back().instances.size() - 1;
        }
        mOut.groupReferences.push_back(reference);
        return true;
    }

    static bool IsNumber(const Token& token) {
        char* end = nullptr;
        // Base 0 lets strtol take decimal, 0x hexadecimal and leading-zero octal. The end pointer
        // must reach the terminator, so 12a is no number. Empty text needs its own test because
        // there the end is reached at once.
        std::strtol(token.text.c_str(), &end, 0);
        return !token.text.empty() && *end == '\0';
    }

    // The game finds objects by id: each instance needs its own, and 0 finds nothing.
    bool InstanceIdIsNew(std::string& error) {
        const std::int32_t id = std::int32_t(GetU32(*mBytes, mLayout->GetOffset(0)));
        const std::string where = "the instance at line " + std::to_string(mBlockLine);
        if (id < 1) {
            error = where + " has no id of 1 or more";
            return false;
        }
        const auto [at, added] = mInstanceIds.emplace(id, mBlockLine);
        if (!added) {
            error = where + " has the id " + std::to_string(id) + " of the instance at line " +
                    std::to_string(at->second);
            return false;
        }
        return true;
    }

    // Points the parser at the record that the next lines fill. The bytes must be the stored
    // record's own buffer, not a local copy, and must stay in place until end.
    bool Open(Block block, const Layout& layout, ByteVector& bytes) {
        mBlock = block;
        mBlockLine = mLine;
        mLayout = &layout;
        mBytes = &bytes;
        return true;
    }

    bool Texture(const std::string& name, std::string& error) {
        if (!NameFits(name, 32, error))
            return false;
        mOut.textures.push_back({name, ByteVector(std::size_t(TextureRecordLayout().GetBytes()))});
        return Open(Block::Texture, TextureRecordLayout(), mOut.textures.back().bytes);
    }

    bool Template(const std::string& name, const std::string& className, std::string& error) {
        const Layout* layout = FindClassLayout(className);
        if (!layout) {
            error = "the class \"" + className + "\" is not one the tool knows";
            return false;
        }
        if (!NameFits(name, 32, error))
            return false;
        if (!mTemplateIndex.emplace(name, int(mOut.templates.size())).second) {
            error = "the template \"" + name + "\" is defined twice";
            return false;
        }
        mOut.templates.push_back({name, {className, ByteVector(std::size_t(layout->GetBytes()))}});
        return Open(Block::Template, *layout, mOut.templates.back().record.bytes);
    }

    bool Instance(const std::string& templateName, const std::string& className,
                  std::string& error) {
        if (mOut.layers.empty()) {
            error = "an instance comes before the first layer";
            return false;
        }
        const auto found = mTemplateIndex.find(templateName);
        if (found == mTemplateIndex.end()) {
            error = "the template \"" + templateName + "\" is not defined above";
            return false;
        }
        const ObjectRecord& source = mOut.templates[std::size_t(found->second)].record;
        const std::string& name = className.empty() ? source.className : className;
        const Layout* layout = FindClassLayout(name);
        if (!layout) {
            error = "the class \"" + name + "\" is not one the tool knows";
            return false;
        }
        InstanceRecord instance{found->second, {name, ByteVector(std::size_t(layout->GetBytes()))}};
        // Class names that are equal but for case count as one class, so the template's bytes
        // serve as the starting values. In another class the same offsets can belong to other
        // fields, so the record starts from zero.
        if (strcasecmp(name.c_str(), source.className.c_str()) == 0)
            instance.record.bytes = source.bytes;
        auto& instances = mOut.layers.back().instances;
        instances.push_back(std::move(instance));
        return Open(Block::Instance, *layout, instances.back().record.bytes);
    }

    bool Count(const std::vector<Token>& t, std::size_t count, std::string& error) {
        if (t.size() == count)
            return true;
        error = t[0].text + " takes " + std::to_string(count - 1) + " value" +
                (count == 2 ? "" : "s") + ", not " + std::to_string(t.size() - 1);
        return false;
    }

    bool TerrainSize(std::string& error) {
        // Even sides let the map hold one byte per 2 x 2 cells with nothing left over: 384 by 384
        // cells need 36864 bytes. Zero is even and square, so it needs its own test.
        if (mOut.cellsPerRow == 0 || mOut.cellsPerRow != mOut.cellsPerColumn ||
            mOut.cellsPerRow % 2 != 0) {
            error = "the terrain must be square with an even number of cells a side";
            return false;
        }
        return true;
    }

    static bool NameFits(const std::string& name, std::size_t bytes, std::string& error) {
        // Strictly less, so that a terminating NUL still fits: a limit of 32 takes up to 31
        // characters.
        if (name.size() < bytes)
            return true;
        error = "\"" + name + "\" is longer than " + std::to_string(bytes - 1) + " characters";
        return false;
    }

    static bool Number(const Token& word, const Token& token, FieldType type, std::uint32_t& out,
                       std::string& error) {
        // Builds a layout of one field named after the statement, so that statement values go
        // through the same parser as block fields. The type must be four bytes wide to match the
        // buffer, and out keeps its value on failure.
        const Layout one({Field{word.text.c_str(), type}});
        ByteVector bytes(4);
        if (!ParseFieldLine(one, {word, token}, bytes, error))
            return false;
        out = GetU32(bytes, 0);
        return true;
    }

    Scenario& mOut;
    Block mBlock = Block::None;
    int mLine = 0;
    int mBlockLine = 0;
    // This pointer and mBytes are borrowed, not owned. Open sets both, and they stay set after end
    // so that the id check can still read the record.
    const Layout* mLayout = nullptr;
    ByteVector* mBytes = nullptr;
    std::set<std::string> mSeen;
    std::map<std::string, int> mTemplateIndex;
    std::map<std::int32_t, int> mInstanceIds; // id -> the line of its instance
};

} // namespace

bool ParseScenarioText(std::istream& text, Scenario& out, std::string& error) {
    out = Scenario();
    TextParser parser(out);
    std::string line;
    std::vector<Token> tokens;
    for (int number = 1; std::getline(text, line); ++number) {
        // Each line gets a new fault, because Statement and BlockLine read a non-empty error as a
        // count that has already failed. Lines without tokens are passed over, so the parser can
        // rely on token 0.
        std::string fault;
        parser.SetLine(number);
        if (!SplitLine(line, tokens, fault) || (!tokens.empty() && !parser.Line(tokens, fault))) {
            error = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
    }
    return parser.Finish(error);
}

void WriteScenarioText(std::ostream& text, const Scenario& s) {
    text << "scenario " << QuoteText(s.name) << "\nscript_start " << s.scriptStart << "\nvictory "
         << s.victoryCode << '\n';
    if (HasScript(s))
        text << "script " << QuoteText(ScriptFileName(s)) << '\n';
    text << "\nenvironment\n";
    // The all-zero record stands for the defaults, the same values a new block starts with when
    // the text is parsed, so a field left out reads back as zero.
    const ByteVector zeroEnvironment(s.environment.size());
    WriteFieldLines(text, EnvironmentLayout(), s.environment, zeroEnvironment);
    text << "end\n\nterrain " << QuoteText(s.terrainName) << ' ' << s.cellsPerRow << ' '
         << s.cellsPerColumn << '\n';
    if (s.terrainReserved != 0)
        text << "terrain_reserved " << s.terrainReserved << '\n';
    text << "texture_map " << QuoteText(s.textureMapFile) << '\n';
    for (const TextureRecord& record : s.textures) {
        text << "\ntexture " << QuoteText(record.name) << '\n';
        const ByteVector zero(record.bytes.size());
        WriteFieldLines(text, TextureRecordLayout(), record.bytes, zero);
        text << "end\n";
    }
    for (const TemplateRecord& t : s.templates) {
        text << "\ntemplate " << QuoteText(t.name) << ' ' << t.record.className << '\n';
        const ByteVector zero(t.record.bytes.size());
        WriteFieldLines(text, *FindClassLayout(t.record.className), t.record.bytes, zero);
        text << "end\n";
    }
    for (const ScenarioLayer& layer : s.layers) {
        text << "\nlayer " << QuoteText(layer.name) << '\n';
        for (const InstanceRecord& instance : layer.instances) {
            const ObjectRecord& source = s.templates[std::size_t(instance.templateIndex)].record;
            const std::string& name = instance.record.className;
            text << "\ninstance "
                 << QuoteText(s.templates[std::size_t(instance.templateIndex)].name);
            // An exact comparison, so a spelling that differs only in case is still written:
            // scenery under a Scenery template keeps its own form. The test below ignores case, as
            // the parser does, so both sides choose the same starting values for the fields left
            // out.
            if (name != source.className)
                text << ' ' << name;
            text << '\n';
            const bool sameClass = strcasecmp(name.c_str(), source.className.c_str()) == 0;
            const ByteVector zero(instance.record.bytes.size());
            WriteFieldLines(text, *FindClassLayout(name), instance.record.bytes,
                            sameClass ? source.bytes : zero);
            text << "end\n";
        }
    }
}

bool HasScript(const Scenario& scenario) {
    // The empty script is twelve zero bytes, which a new Scenario starts with; other content or
    // another length counts as a script.
    return scenario.script != ByteVector(12, 0);
}

std::string ScriptFileName(const Scenario& scenario) {
    return scenario.name + ".qsc";
}

bool LoadScript(Scenario& scenario, const std::string& folder, std::string& error) {
    // With no script file named, the program stays as constructed and the scenario's section is
    // left alone; group names are still looked up, in that program.
    scriptasm::Program program;
    if (!scenario.scriptFile.empty()) {
        const std::string path =
            folder.empty() ? scenario.scriptFile : folder + "/" + scenario.scriptFile;
        std::ifstream file(path);
        if (!file) {
            error = "cannot open the script \"" + path + "\"";
            return false;
        }
        std::string fault;
        if (!scriptasm::Assemble(file, program, fault)) {
            error = path + ": " + fault;
            return false;
        }
        scenario.script = scriptasm::WriteSection(program);
    }
    auto group = [&](const std::string& name, int line, std::int32_t& index) {
        index = program.FindGroup(name);
        if (index >= 0)
            return true;
        error = "line " + std::to_string(line) + ": the script has no group \"" + name + "\"";
        return false;
    };
    // A name wins over a number given for the start, whichever came first in the text.
    if (!scenario.scriptStartName.empty() &&
        !group(scenario.scriptStartName, 0, scenario.scriptStart))
        return false;
    for (const GroupReference& reference : scenario.groupReferences) {
        std::int32_t index = -1;
        if (!group(reference.name, reference.line, index))
            return false;
        // A templateIndex of -1 marks a reference from an instance, found by layer and position.
        // Records must not be removed or reordered between parsing and this step, or the indices
        // would point elsewhere.
        ByteVector& bytes =
            reference.templateIndex >= 0
                ? scenario.templates[std::size_t(reference.templateIndex)].record.bytes
                : scenario.layers[reference.layer].instances[reference.instance].record.bytes;
        PutU32(bytes, reference.offset, std::uint32_t(index));
    }
    return true;
}

bool SaveScript(const Scenario& scenario, const std::string& folder, std::string& error) {
    if (!HasScript(scenario))
        return true;
    scriptasm::Program program;
    std::size_t offset = 0;
    if (!scriptasm::ReadSection(scenario.script, offset, program, error))
        return false;
    const std::string path =
        folder.empty() ? ScriptFileName(scenario) : folder + "/" + ScriptFileName(scenario);
    std::ofstream file(path);
    // A failed open leaves the stream in a failed state and the writes do nothing, so the test
    // after them reports it too.
    scriptasm::Disassemble(program, file);
    if (!file) {
        error = "cannot write the script \"" + path + "\"";
        return false;
    }
    return true;
}

bool LoadTextureMap(Scenario& scenario, const std::string& folder, std::string& error) {
    const std::string path =
        folder.empty() ? scenario.textureMapFile : folder + "/" + scenario.textureMapFile;
    std::ifstream file(path, std::ios::binary);
    if (scenario.textureMapFile.empty() || !file) {
        error = "cannot open the texture map \"" + path + "\"";
        return false;
    }
    scenario.textureMap.assign(std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>());
    if (scenario.textureMap.size() != scenario.GetTextureMapBytes()) {
        error = "the texture map \"" + path + "\" has " +
                std::to_string(scenario.textureMap.size()) + " bytes; the terrain needs " +
                std::to_string(scenario.GetTextureMapBytes());
        return false;
    }
    for (std::uint8_t value : scenario.textureMap) {
        // The upper bound is inclusive: with 3 texture records the values 0 to 3 pass and 4 is
        // refused.
        if (value > scenario.textures.size()) {
            error = "the texture map \"" + path + "\" names texture record " +
                    std::to_string(value) + " of " + std::to_string(scenario.textures.size());
            return false;
        }
    }
    return true;
}

bool SaveTextureMap(const Scenario& scenario, const std::string& folder, std::string& error) {
    const std::string path =
        folder.empty() ? scenario.textureMapFile : folder + "/" + scenario.textureMapFile;
    // Binary mode keeps a byte of value 10 from becoming two bytes on Windows, which would change
    // the size that LoadTextureMap checks.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(scenario.textureMap.data()),
               std::streamsize(scenario.textureMap.size()));
    if (!file) {
        error = "cannot write the texture map \"" + path + "\"";
        return false;
    }
    return true;
}

} // namespace kavtool
