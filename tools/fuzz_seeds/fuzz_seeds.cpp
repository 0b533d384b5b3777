// Lays out the fuzz targets' seed corpora: one folder per target under the output folder, each
// with small inputs in the target's own form, taken from the game's generated data or written
// by the game's own code, and the few kept under tests/fuzz_seeds/<target>/. libFuzzer starts
// from them instead of from nothing.
//
//   fuzz_seeds <game folder> <kept seeds folder> <output folder>

#include "ai/HumanAI.h"
#include "ai/MoveToPosition.h"
#include "ai/SlaveCreatureAI.h"
#include "foundation/Buffer.h"
#include "foundation/SaveGameFile.h"
#include "models/ModelData.h"
#include "models/ReadSob.h"
#include "net/CommBuffer.h"
#include "net/Frame.h"
#include "net/LibraryMessages.h"
#include "net/NetAddress.h"
#include "server/GameMessages.h"
#include "terrain/Polyline2.h"
#include "ui/MessageList.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxFilesPerKind = 24;
constexpr uintmax_t kMaxSeedSize = 256 * 1024;         // libFuzzer's own inputs stay far smaller
constexpr uintmax_t kMaxTerrainSize = 4 * 1024 * 1024; // the smallest map is larger

fs::path gGame, gOut;
int gWritten = 0;

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = gOut / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ++gWritten;
}

Bytes Prefixed(int prefix, Bytes bytes) {
    if (prefix >= 0)
        bytes.insert(bytes.begin(), uint8_t(prefix));
    return bytes;
}

// The smallest game files of the extension (any case) below the folder, a few of each size.
std::vector<fs::path> GameFiles(const char* folder, const char* extension, uintmax_t maxSize) {
    std::vector<fs::path> files;
    std::error_code error;
    const fs::path root = gGame / folder;
    if (!fs::is_directory(root, error))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root, error))
        if (entry.is_regular_file() && Lower(entry.path().extension().string()) == extension &&
            entry.file_size() <= maxSize)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::file_size(a) != fs::file_size(b) ? fs::file_size(a) < fs::file_size(b) : a < b;
    });
    if (files.size() > kMaxFilesPerKind)
        files.resize(kMaxFilesPerKind);
    return files;
}

// Each game file of the kind as it is, or with the target's choice byte in front.
void CopyGameFiles(const std::string& target, const char* folder, const char* extension,
                   int prefix = -1, uintmax_t maxSize = kMaxSeedSize) {
    for (const fs::path& file : GameFiles(folder, extension, maxSize))
        Write(target, file.filename().string(), Prefixed(prefix, ReadFile(file)));
}

// The model caches the game writes: each small model read and written again in cache form.
void ModelCaches() {
    for (const fs::path& file : GameFiles("Models", ".sob", kMaxSeedSize)) {
        const Bytes bytes = ReadFile(file);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        ModelData model;
        ReadSOB reader;
        if (!reader.Read(in, &model))
            continue;
        std::ostringstream cache;
        model.Write(cache);
        const std::string text = cache.str();
        Write("fuzz_cmf", file.stem().string() + ".cmf", Bytes(text.begin(), text.end()));
    }
}

// A message list's save section, written as a save writes it.
Bytes SavedMessages(const std::vector<std::pair<const char*, int32_t>>& lines) {
    const fs::path path = gOut / "messages.tmp";
    MessageList list;
    for (const auto& [text, colour] : lines)
        list.Add(text, colour);
    SaveGameFile file;
    if (!file.Create(path.string()) || !list.Save(file) || !file.Commit())
        return {};
    Bytes bytes = ReadFile(path);
    fs::remove(path);
    return bytes;
}

void MessageLists() {
    const std::vector<std::vector<std::pair<const char*, int32_t>>> saves = {
        {},
        {{"Ada: hold the ford", 1}},
        {{"The bridge has fallen", -1},
         {"Bram: to the hive, all of you, now", 2},
         {"A long line that the log has to wrap over more than one row of the pane", 3}},
    };
    int n = 0;
    for (const auto& lines : saves) {
        const Bytes saved = SavedMessages(lines);
        Write("fuzz_messages", "list" + std::to_string(n) + ".bin", saved);
        // The log's mode byte and sixteen character widths come first.
        Bytes log = {uint8_t(n)};
        for (int i = 0; i < 16; ++i)
            log.push_back(uint8_t(4 + i % 5));
        log.insert(log.end(), saved.begin(), saved.end());
        Write("fuzz_messagelog", "log" + std::to_string(n) + ".bin", log);
        ++n;
    }
}

Bytes BufferBytes(const Buffer& buffer) {
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetOffset());
}

// Game messages framed as the server targets split them: a u16 length, then the message.
void AppendFramed(Bytes& out, const std::unique_ptr<Buffer>& message) {
    if (!message)
        return;
    const Bytes bytes = BufferBytes(*message);
    out.push_back(uint8_t(bytes.size()));
    out.push_back(uint8_t(bytes.size() >> 8));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void GameMessages() {
    Bytes talk, orders, world;
    AppendFramed(talk, gamemsg::Build(gamemsg::Chat{2, "Bram: ready"}));
    AppendFramed(talk, gamemsg::Build(gamemsg::Join{"Third"}));
    AppendFramed(talk, gamemsg::Build(gamemsg::PlayerName{gamemsg::kRename, 2, "Bram"}));
    AppendFramed(orders, gamemsg::Build(gamemsg::Pause{1}));
    AppendFramed(orders, gamemsg::Build(gamemsg::TimeScale{1.5f}));
    AppendFramed(orders, gamemsg::Build(gamemsg::Alliance{2, 1, 0x0E}));
    AppendFramed(world, gamemsg::Build(gamemsg::Anima{{10.0f, 5.0f, 1.0f}}));
    AppendFramed(world, gamemsg::Build(gamemsg::OwnerChange{5, 2}));
    AppendFramed(world, gamemsg::Build(gamemsg::Spawned{7, "Grunt", 2, Vector3(100, 50, 0)}));
    for (const char* target : {"fuzz_server_host", "fuzz_server_client"}) {
        Write(target, "talk.bin", talk);
        Write(target, "orders.bin", orders);
        Write(target, "world.bin", world);
    }
}

Bytes CommBytes(const CommBuffer& buffer) {
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// A message frame around the contents.
Bytes Frame(const Bytes& contents) {
    Bytes out(frame::kHeaderSize);
    frame::WriteHeader(out.data(), frame::kMessageWithLength, uint16_t(contents.size()));
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

void NetworkMessages() {
    const NetAddress tcp(NetAddress::kTcp, "127.0.0.1", 2346);
    const NetAddress udp(NetAddress::kUdp, "192.168.1.20", 2347);
    std::vector<Bytes> messages;
    int n = 0;
    for (const NetAddress* address : {&tcp, &udp}) {
        CommBuffer buffer;
        address->WriteTo(buffer);
        Write("fuzz_net_address", "address" + std::to_string(n++) + ".bin", CommBytes(buffer));
    }
    GameInfoMessage::Addresses addresses{tcp, udp, udp};
    const GameInfoMessage info(1, String("Ada's game"), addresses);
    const GameQueryMessage query(1);
    const GameWithdrawnMessage withdrawn;
    for (const NetMessage* message :
         std::initializer_list<const NetMessage*>{&info, &query, &withdrawn}) {
        CommBuffer buffer;
        message->WriteTo(buffer);
        messages.push_back(CommBytes(buffer));
    }
    // Discovery: the browser's kind byte, then each message as sender, u16 length, bytes.
    Bytes discovery = {1};
    for (size_t i = 0; i < messages.size(); ++i) {
        discovery.push_back(uint8_t(0x10 + i));
        discovery.push_back(uint8_t(messages[i].size()));
        discovery.push_back(uint8_t(messages[i].size() >> 8));
        discovery.insert(discovery.end(), messages[i].begin(), messages[i].end());
    }
    Write("fuzz_net_discovery", "games.bin", discovery);
    // Datagrams: the mark and one frame; streams: a ring size, then pieces of frames.
    Bytes stream = {0x00, 0x02};
    n = 0;
    for (const Bytes& contents : messages) {
        Bytes datagram(frame::kDatagramMark, frame::kDatagramMark + frame::kMarkSize);
        const Bytes framed = Frame(contents);
        datagram.insert(datagram.end(), framed.begin(), framed.end());
        Write("fuzz_net_datagram", "datagram" + std::to_string(n++) + ".bin", datagram);
        stream.push_back(uint8_t(std::min<size_t>(framed.size(), 255)));
        stream.insert(stream.end(), framed.begin(), framed.end());
        stream.push_back(1);
        stream.push_back(frame::kKeepAlive);
    }
    Write("fuzz_net_stream", "frames.bin", stream);
}

// Controller records as a save holds them: the choice byte, then the record.
void ControllerRecords() {
    SlaveCreatureAI slave(12);
    slave.QueueTask(std::make_unique<MoveToPosition>(12, Vector3(300, 200, 0), true));
    HumanAI human(13, true, Vector3(50, 60, 0));
    const struct {
        const UnitAI* ai;
        uint8_t choice;
        const char* name;
    } records[] = {{&slave, 0, "slave.bin"}, {&human, 8, "human.bin"}};
    for (const auto& record : records) {
        Buffer buffer(uint16_t(4096));
        record.ai->Save(buffer);
        Write("fuzz_ai", record.name, Prefixed(record.choice, BufferBytes(buffer)));
    }
    Buffer task(uint16_t(1024));
    MoveToPosition(12, Vector3(10, 20, 0), false).Save(task);
    Write("fuzz_ai", "task.bin", Prefixed(1, BufferBytes(task)));
}

// A route as the unit AI saves it.
void Routes() {
    Polyline2 route;
    for (const Vector2& point : {Vector2(0, 0), Vector2(100, 0), Vector2(100, 80), Vector2(20, 60)})
        route.AddPoint(point);
    Buffer buffer(uint16_t(4096));
    route.Save(buffer);
    Write("fuzz_path", "route.bin", BufferBytes(buffer));
}

// The kept seeds, folder by folder.
void KeptSeeds(const fs::path& kept) {
    std::error_code error;
    for (const auto& folder : fs::directory_iterator(kept, error))
        if (folder.is_directory())
            for (const auto& file : fs::directory_iterator(folder.path(), error))
                if (file.is_regular_file())
                    Write(folder.path().filename().string(), file.path().filename().string(),
                          ReadFile(file.path()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: fuzz_seeds <game folder> <kept seeds folder> <output folder>\n");
        return 2;
    }
    gGame = argv[1];
    gOut = argv[3];
    fs::create_directories(gOut);
    CopyGameFiles("fuzz_sob", "Models", ".sob");
    ModelCaches();
    CopyGameFiles("fuzz_poz", "Models", ".poz");
    CopyGameFiles("fuzz_mot", "Models", ".mot");
    CopyGameFiles("fuzz_dam", "Models", ".dam");
    CopyGameFiles("fuzz_skl", "Models", ".skl");
    CopyGameFiles("fuzz_crp", "Models", ".crp");
    CopyGameFiles("fuzz_images", "bitmaps", ".bmp", 0);
    CopyGameFiles("fuzz_images", "bitmaps", ".tga", 1);
    CopyGameFiles("fuzz_scenario", "Scenarios", ".kav");
    CopyGameFiles("fuzz_scenario", "Tests", ".kav");
    CopyGameFiles("fuzz_world", "Scenarios", ".kav", 1);
    CopyGameFiles("fuzz_terrain", "Terrain", ".ter", 0, kMaxTerrainSize);
    CopyGameFiles("fuzz_script", "Scenarios", ".qsc", 2);
    MessageLists();
    GameMessages();
    NetworkMessages();
    ControllerRecords();
    Routes();
    KeptSeeds(argv[2]);
    std::printf("fuzz_seeds: %d seeds in %s\n", gWritten, gOut.string().c_str());
    return 0;
}
