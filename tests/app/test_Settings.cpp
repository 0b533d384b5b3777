/*
 * Exercises Settings from the key binding table through loading, clamping, saving and the detail
 * presets. The fixture gives a test a private file path: Write puts raw bytes there, the Settings
 * constructor loads them, SaveSettings writes them back, and Read or Keys look at the result. A
 * round trip uses a second Settings object on the same path, so the file is the only thing the two
 * share. KeyMap is indexed by key code and holds event ids, with 0 meaning no event, while the
 * table translates between actions, events and default keys. Tests of presets and key lookup need
 * no file and load from a path that does not exist.
 */
#include "app/settings/Settings.h"

#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so a test starts with no settings file unless it
// calls Write or SaveSettings itself.
class SettingsTest : public ::testing::Test {
protected:
    // The stream is a temporary, so it is flushed and closed when the statement ends and a
    // Settings built on the next line sees the full text. Binary mode keeps "\r\n" and "\n"
    // exactly as given, and opening the file truncates what was there.
    void Write(const std::string& text) const { std::ofstream(mPath, std::ios::binary) << text; }
    // Returns the raw bytes, line endings included. A file that cannot be opened gives an empty
    // string.
    std::string Read() const {
        std::ifstream in(mPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The keys of the file, in file order.
    std::vector<std::string> Keys() const {
        // Lines without '=' are skipped, which drops section headers and blank lines. The key is
        // cut at the first '=' and not trimmed, so "  mousespeed =3" would give "  mousespeed "
        // with its spaces.
        std::vector<std::string> keys;
        std::istringstream in(Read());
        for (std::string line; std::getline(in, line);)
            if (line.find('=') != std::string::npos)
                keys.push_back(line.substr(0, line.find('=')));
        return keys;
    }
    // The pointer belongs to mPath and stays valid while the fixture lives and mPath is not
    // changed.
    const char* Path() const { return mPath.c_str(); }

    // Must stay declared before mPath: members are initialised in declaration order, and mPath
    // calls mDir.Path() in its initialiser.
    TempDirectory mDir;
    std::string mPath = mDir.Path() + "/QuorvaneDemo.ini";
};

// A file that never exists, so a test sees the defaults whatever the working directory holds.
const char* const kNoFile = "no_such_directory_qv/QuorvaneDemo.ini";

// Looks an action up by its exact, case-sensitive name. An unknown name gives -1, which matches no
// KeyMap entry when compared, but would become 255 if cast to uint8_t and stored.
int EventOf(const char* action) {
    for (const KeyBinding& binding : kKeyBindings)
        if (std::strcmp(binding.action, action) == 0)
            return binding.eventId;
    return -1;
}

TEST(KeyBindingTable, HasUniqueActionsEventsAndDefaultKeysInRange) {
    for (int i = 0; i < kKeyBindingCount; ++i) {
        // Key code 0 is excluded because GetKeyForEvent returns 0 for "no key"; an action with
        // that default would look unbound.
        EXPECT_GE(kKeyBindings[i].defaultKey, 1);
        EXPECT_LT(kKeyBindings[i].defaultKey, kKeyCodeCount);
        // Event id 0 is excluded for the same kind of reason: a KeyMap entry of 0 means that the
        // key does nothing.
        EXPECT_GE(kKeyBindings[i].eventId, 1);
        EXPECT_LE(kKeyBindings[i].eventId, 102);
        // Comparing row i only with the rows before it covers each pair once. Shared default keys
        // would make one action displace another in KeyMap even without a settings file.
        for (int j = 0; j < i; ++j) {
            EXPECT_STRNE(kKeyBindings[i].action, kKeyBindings[j].action);
            EXPECT_NE(kKeyBindings[i].eventId, kKeyBindings[j].eventId);
            EXPECT_NE(kKeyBindings[i].defaultKey, kKeyBindings[j].defaultKey);
        }
    }
    EXPECT_EQ(FindKeyBinding(67)->defaultKey, 10); // SelectGroup9: the key 9
    // Event 7 has no row in the table, so the lookup must answer null; callers have to check
    // before they dereference.
    EXPECT_EQ(FindKeyBinding(7), nullptr);
}

TEST_F(SettingsTest, AMissingFileGivesTheDefaults) {
    // Nothing has been written to the path, so the constructor finds no file.
    const Settings s(Path());
    EXPECT_EQ(s.CameraMode, 1);
    EXPECT_EQ(s.InvertMouse, 0);
    EXPECT_EQ(s.MouseSpeed, 5);
    EXPECT_EQ(s.MusicOn, 1);
    EXPECT_EQ(s.SoundVolume, 10);
    EXPECT_EQ(s.Language, 0);
    EXPECT_EQ(s.DetailLevel, 7);
    EXPECT_EQ(s.TerrainLOD, 3);
    EXPECT_EQ(s.SpecialFX, 10);
    EXPECT_EQ(s.ModelLOD, 2);
    EXPECT_EQ(s.TerrainShadowsOn, 1);
    EXPECT_EQ(s.WaterOn, 1);
    EXPECT_EQ(s.ModelShadowsOn, 1);
    EXPECT_EQ(s.FogOn, 1);
    EXPECT_EQ(s.CloudsOn, 1);
    EXPECT_EQ(s.HorizonCullOn, 1);
    EXPECT_EQ(s.MipMapOn, 0);
    EXPECT_EQ(s.ScreenSize, 10);
    EXPECT_EQ(s.UseHardware, 1);
    EXPECT_EQ(s.UseAlpha, 1);
    EXPECT_EQ(s.ExtraGore, 0);
    EXPECT_EQ(s.Resolution, 0);
    EXPECT_FLOAT_EQ(s.Gamma, 1.0f);
    EXPECT_EQ(s.ForceAlpha, 0);
    EXPECT_EQ(s.SubSample, 0);
    EXPECT_EQ(s.DeadReckon, 0);
    EXPECT_EQ(s.AntiAlias, 0);
    EXPECT_STREQ(s.PlayerName, "Your Name");
    EXPECT_STREQ(s.GameName, "Your Name");
    EXPECT_STREQ(s.LastIPAddr, "127.0.0.1");
    EXPECT_EQ(s.ConnectPort, 2346);
    EXPECT_EQ(s.AnnouncePort, 2347);
    EXPECT_EQ(s.AmbientSound, 1);
    EXPECT_STREQ(s.CDDrive, "c:");
    EXPECT_STREQ(s.CampaignPath, ".\\Campaign\\");
    EXPECT_STREQ(s.ScenarioPath, ".\\Scenarios\\");
    EXPECT_STREQ(s.SavePath, ".\\Save\\");
    EXPECT_STREQ(s.SoundPath, ".\\Sounds\\");
    EXPECT_STREQ(s.TerrainPath, ".\\Terrain\\");
    EXPECT_STREQ(s.MoviePath, ".\\Movies\\");
    EXPECT_STREQ(s.ModelPath, ".\\Models\\");
    EXPECT_STREQ(s.TempPath, ".\\Temp\\");
    EXPECT_STREQ(s.LowRes, ".\\RSB320x240\\");
    EXPECT_STREQ(s.HiRes, ".\\RSB640x480\\");
    // The count and the loop after it work together: the loop shows that each default key carries
    // its event, and the equal count shows that no further key is bound.
    int bound = 0;
    for (int key = 0; key < kKeyCodeCount; ++key)
        bound += s.KeyMap[key] != 0;
    EXPECT_EQ(bound, kKeyBindingCount);
    for (const KeyBinding& binding : kKeyBindings)
        EXPECT_EQ(s.KeyMap[binding.defaultKey], binding.eventId) << binding.action;
    EXPECT_FALSE(std::filesystem::exists(mPath)); // loading never writes
}

TEST_F(SettingsTest, SaveThenLoadRoundTripsEveryKey) {
    // The values set below differ from the defaults, so a key that saving or loading forgets comes
    // back as its default and fails the comparison.
    Settings s(Path());
    std::strcpy(s.PlayerName, "Tamsin Vey");
    std::strcpy(s.GameName, "Dusk Raid");
    std::strcpy(s.LastIPAddr, "10.1.2.3");
    s.CameraMode = 2;
    s.InvertMouse = 1;
    s.MouseSpeed = 9;
    s.MusicOn = 0;
    s.SoundVolume = 4;
    s.AmbientSound = 0;
    // The custom level is -1. It has to pass through the loader unchanged, although 0, the next
    // value up, is raised to 1.
    s.DetailLevel = Settings::kDetailCustom;
    s.TerrainLOD = 8;
    s.SpecialFX = 2;
    s.ModelLOD = 1;
    s.TerrainShadowsOn = 0;
    s.WaterOn = 0;
    s.ModelShadowsOn = 0;
    s.FogOn = 0;
    s.CloudsOn = 0;
    s.HorizonCullOn = 0;
    s.MipMapOn = 1;
    s.ScreenSize = 6;
    s.UseHardware = 0;
    s.UseAlpha = 0;
    s.ExtraGore = 1;
    s.Resolution = 1;
    // Written as 1.5 * 256 = 384, a whole number, so the value comes back without rounding.
    s.Gamma = 1.5f;
    s.ForceAlpha = 1;
    s.SubSample = 3;
    s.DeadReckon = 1;
    s.AntiAlias = 1;
    std::strcpy(s.CampaignPath, ".\\C\\");
    std::strcpy(s.ScenarioPath, ".\\S\\");
    std::strcpy(s.SavePath, ".\\V\\");
    std::strcpy(s.SoundPath, ".\\W\\");
    std::strcpy(s.TerrainPath, ".\\T\\");
    std::strcpy(s.MoviePath, ".\\M\\");
    std::strcpy(s.ModelPath, ".\\O\\");
    std::strcpy(s.TempPath, ".\\X\\");
    std::strcpy(s.LowRes, ".\\L\\");
    std::strcpy(s.HiRes, ".\\H\\");
    s.ConnectPort = 4000;
    s.AnnouncePort = 4001;
    s.Language = 3;
    // The old key is cleared before the new one is set. A file keeps just one key per action, so
    // leaving Quit on both codes would lose one of them on reload and break the KeyMap comparison
    // at the end.
    s.KeyMap[s.GetKeyForEvent(EventOf("Quit"))] = 0;
    s.KeyMap[16 | kKeyCodeControl | kKeyCodeShift] = static_cast<uint8_t>(EventOf("Quit"));
    ASSERT_TRUE(s.SaveSettings(Path()));

    // A fresh object on the same path, so whatever it holds beyond the defaults has come through
    // the file.
    const Settings r(Path());
    EXPECT_STREQ(r.PlayerName, s.PlayerName);
    EXPECT_STREQ(r.GameName, s.GameName);
    EXPECT_STREQ(r.LastIPAddr, s.LastIPAddr);
    EXPECT_EQ(r.CameraMode, s.CameraMode);
    EXPECT_EQ(r.InvertMouse, s.InvertMouse);
    EXPECT_EQ(r.MouseSpeed, s.MouseSpeed);
    EXPECT_EQ(r.MusicOn, s.MusicOn);
    EXPECT_EQ(r.SoundVolume, s.SoundVolume);
    EXPECT_EQ(r.AmbientSound, s.AmbientSound);
    EXPECT_EQ(r.DetailLevel, s.DetailLevel);
    EXPECT_EQ(r.TerrainLOD, s.TerrainLOD);
    EXPECT_EQ(r.SpecialFX, s.SpecialFX);
    EXPECT_EQ(r.ModelLOD, s.ModelLOD);
    EXPECT_EQ(r.TerrainShadowsOn, s.TerrainShadowsOn);
    EXPECT_EQ(r.WaterOn, s.WaterOn);
    EXPECT_EQ(r.ModelShadowsOn, s.ModelShadowsOn);
    EXPECT_EQ(r.FogOn, s.FogOn);
    EXPECT_EQ(r.CloudsOn, s.CloudsOn);
    EXPECT_EQ(r.HorizonCullOn, s.HorizonCullOn);
    EXPECT_EQ(r.MipMapOn, s.MipMapOn);
    EXPECT_EQ(r.ScreenSize, s.ScreenSize);
    EXPECT_EQ(r.UseHardware, s.UseHardware);
    EXPECT_EQ(r.UseAlpha, s.UseAlpha);
    EXPECT_EQ(r.ExtraGore, s.ExtraGore);
    EXPECT_EQ(r.Resolution, s.Resolution);
    EXPECT_FLOAT_EQ(r.Gamma, s.Gamma);
    EXPECT_EQ(r.ForceAlpha, s.ForceAlpha);
    EXPECT_EQ(r.SubSample, s.SubSample);
    EXPECT_EQ(r.DeadReckon, s.DeadReckon);
    EXPECT_EQ(r.AntiAlias, s.AntiAlias);
    EXPECT_STREQ(r.CampaignPath, s.CampaignPath);
    EXPECT_STREQ(r.ScenarioPath, s.ScenarioPath);
    EXPECT_STREQ(r.SavePath, s.SavePath);
    EXPECT_STREQ(r.SoundPath, s.SoundPath);
    EXPECT_STREQ(r.TerrainPath, s.TerrainPath);
    EXPECT_STREQ(r.MoviePath, s.MoviePath);
    EXPECT_STREQ(r.ModelPath, s.ModelPath);
    EXPECT_STREQ(r.TempPath, s.TempPath);
    EXPECT_STREQ(r.LowRes, s.LowRes);
    EXPECT_STREQ(r.HiRes, s.HiRes);
    EXPECT_EQ(r.ConnectPort, s.ConnectPort);
    EXPECT_EQ(r.AnnouncePort, s.AnnouncePort);
    EXPECT_EQ(r.Language, s.Language);
    // Compares the whole map, which catches a stray binding on any key as well as a missing one.
    EXPECT_EQ(std::memcmp(r.KeyMap, s.KeyMap, sizeof r.KeyMap), 0);
}

TEST_F(SettingsTest, TheFileIsWrittenInTheGamesKeyOrder) {
    // The file does not exist yet, so the order seen is the writer's own and not that of lines
    // kept from an earlier file.
    Settings(Path()).SaveSettings(Path());
    std::vector<std::string> expected = {
        "PlayerName",     "GameName",     "LastIPAddr",  "CameraMode",       "InvertMouse",
        "MouseSpeed",     "MusicOn",      "SoundVolume", "AmbientSound",     "DetailLevel",
        "TerrainLOD",     "SpecialFX",    "ModelLOD",    "TerrainShadowsOn", "WaterOn",
        "ModelShadowsOn", "FogOn",        "CloudsOn",    "HorizonCullOn",    "MipMapOn",
        "ScreenSize",     "UseHardware",  "UseAlpha",    "ExtraGore",        "Resolution",
        "Gamma",          "ForceAlpha",   "SubSample",   "DeadReckon",       "AntiAlias",
        "CampaignPath",   "ScenarioPath", "SavePath",    "SoundPath",        "TerrainPath",
        "MoviePath",      "ModelPath",    "TempPath",    "LowRes",           "HiRes",
        "ConnectPort",    "AnnouncePort", "Language"};
    // Then the bindings by ascending key code.
    for (int key = 0; key < kKeyCodeCount; ++key)
        for (const KeyBinding& binding : kKeyBindings)
            if (binding.defaultKey == key)
                expected.push_back(binding.action);
    // Keys drops the section header, leaving the 43 settings followed by the bindings. Default
    // keys are unique, so each key code adds at most one action and the expected order is
    // unambiguous.
    EXPECT_EQ(Keys(), expected);
    // Calling rfind with position 0 can match only at the very start, so a result of 0 means that
    // the file begins with this text.
    EXPECT_EQ(Read().rfind("[QuorvaneTellmar]\nPlayerName=Your Name\nGameName=Your Name\n", 0), 0u);
    // The default gamma of 1.0 is stored as 1.0 * 256. The newlines on both sides make the match
    // cover a whole line.
    EXPECT_NE(Read().find("\nGamma=256\n"), std::string::npos);
}

TEST_F(SettingsTest, AHandEditedFileReadsAndKeepsItsOwnLines) {
    // The sample mixes what a person may type: a comment, a foreign section with a key of the same
    // name, a section name and keys in other letter case, spaces around names and values, quotes,
    // and a key the program does not know.
    Write("; my settings\r\n"
          "[Other]\r\n"
          "MouseSpeed=2\r\n"
          "\r\n"
          "  [quorvanetellmar]  \r\n"
          "  mousespeed =  7  \r\n"
          "PLAYERNAME= \"Ana Roe\" \r\n"
          "FavouriteColour=green\r\n"
          "scenariopath=.\\Maps\\\r\n"
          "quit = 300\r\n");
    Settings s(Path());
    // The 7 comes from the program's own section; the MouseSpeed=2 under [Other] must not be
    // picked up.
    EXPECT_EQ(s.MouseSpeed, 7);
    EXPECT_STREQ(s.PlayerName, "Ana Roe");
    EXPECT_STREQ(s.ScenarioPath, ".\\Maps\\");
    // Key codes in the file are decimal, and the matching of "quit" ignores case too.
    EXPECT_EQ(s.KeyMap[300], EventOf("Quit"));
    EXPECT_EQ(s.KeyMap[272], 0); // Quit's default key

    s.MouseSpeed = 3;
    ASSERT_TRUE(s.SaveSettings(Path()));
    const std::string text = Read();
    // Only the part after '=' is replaced: "  mousespeed =  7  " becomes "  mousespeed =3",
    // keeping the indentation, the typed letter case and the "\r\n" ending. The same key under
    // [Other] stays at 2.
    EXPECT_EQ(text.rfind("; my settings\r\n[Other]\r\nMouseSpeed=2\r\n\r\n  [quorvanetellmar]  \r\n"
                         "  mousespeed =3\r\n",
                         0),
              0u);
    // A key the program does not know must survive a save.
    EXPECT_NE(text.find("FavouriteColour=green\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\n[QuorvaneTellmar]"), std::string::npos); // no second section
}

TEST_F(SettingsTest, NamesLongerThanTheirFieldsAreCut) {
    Write("[QuorvaneTellmar]\nPlayerName=" + std::string(50, 'n') +
          "\nHiRes=" + std::string(300, 'h') + "\n");
    const Settings s(Path());
    // The 50 characters are cut to 31, which leaves room for the terminating zero in a 32-byte
    // field; HiRes likewise keeps 259 characters and a zero.
    EXPECT_EQ(std::strlen(s.PlayerName), 31u);
    EXPECT_EQ(std::strlen(s.HiRes), 259u);
}

TEST_F(SettingsTest, BadValuesAreClampedOrRefused) {
    using Get = int (*)(const Settings&);
    // Numbers beyond a range go to its nearer end, as with MouseSpeed=99 giving 10 and
    // ConnectPort=70000 giving 65535. On/off values follow another rule: TerrainShadowsOn=2 and
    // FogOn=-1 both give 0, although the default of each is 1. Gamma refuses zero and negative
    // values and returns to 1.0.
    const struct {
        const char* line;
        // The lambdas capture nothing, so they convert to plain function pointers and fields of
        // different types can share one table.
        Get get;
        // Gamma is compared as stored, times 256: the line "Gamma=1" loads as 1/256 and is scaled
        // back to 1, the smallest positive value kept.
        int expected;
    } cases[] = {
        {"MouseSpeed=0", [](const Settings& s) { return s.MouseSpeed; }, 1},
        {"MouseSpeed=99", [](const Settings& s) { return s.MouseSpeed; }, 10},
        {"TerrainShadowsOn=2", [](const Settings& s) { return int(s.TerrainShadowsOn); }, 0},
        {"FogOn=-1", [](const Settings& s) { return int(s.FogOn); }, 0},
        {"DetailLevel=-1", [](const Settings& s) { return s.DetailLevel; }, -1},
        {"DetailLevel=0", [](const Settings& s) { return s.DetailLevel; }, 1},
        {"DetailLevel=55", [](const Settings& s) { return s.DetailLevel; }, 10},
        {"ModelLOD=7", [](const Settings& s) { return s.ModelLOD; }, 2},
        {"ScreenSize=0", [](const Settings& s) { return s.ScreenSize; }, 1},
        {"Resolution=2", [](const Settings& s) { return s.Resolution; }, 1},
        {"SoundVolume=50", [](const Settings& s) { return s.SoundVolume; }, 10},
        {"TerrainLOD=-4", [](const Settings& s) { return s.TerrainLOD; }, 0},
        {"SpecialFX=40", [](const Settings& s) { return s.SpecialFX; }, 10},
        {"ConnectPort=70000", [](const Settings& s) { return s.ConnectPort; }, 65535},
        {"AnnouncePort=0", [](const Settings& s) { return s.AnnouncePort; }, 1},
        {"Language=x", [](const Settings& s) { return s.Language; }, 0},
        {"Gamma=0", [](const Settings& s) { return int(s.Gamma * 256); }, 256},
        {"Gamma=-512", [](const Settings& s) { return int(s.Gamma * 256); }, 256},
        {"Gamma=1", [](const Settings& s) { return int(s.Gamma * 256); }, 1},
    };
    for (const auto& c : cases) {
        // Each pass overwrites the file, so just one bad line is tested at a time and the other
        // settings take their defaults.
        Write(std::string("[QuorvaneTellmar]\n") + c.line + "\n");
        EXPECT_EQ(c.get(Settings(Path())), c.expected) << c.line;
    }
}

TEST_F(SettingsTest, AClampedValueIsLogged) {
    Write("[QuorvaneTellmar]\nMouseSpeed=0\n");
    // Has to exist before the Settings object, because the message is produced while the
    // constructor loads the file.
    ContainerTestLog log;
    Settings s(Path());
    // Comparing the full text also shows that keys absent from the file are defaulted without a
    // message.
    EXPECT_EQ(log.GetText(), "Settings: MouseSpeed = 0 is outside 1..10; using 1\n");
}

TEST_F(SettingsTest, GammaIsStoredTimes256) {
    Write("[QuorvaneTellmar]\nGamma=128\n");
    Settings s(Path());
    // 128 / 256 = 0.5, and saving multiplies back to 128.
    EXPECT_FLOAT_EQ(s.Gamma, 0.5f);
    ASSERT_TRUE(s.SaveSettings(Path()));
    EXPECT_NE(Read().find("\nGamma=128\n"), std::string::npos);
}

TEST_F(SettingsTest, KeyCodesOutsideTheKeyMapAreRefused) {
    // 1024 is the first code past the map, -3 lies below it, and 99999999999 does not fit a 32-bit
    // integer. Each must be rejected before it is used as an index into KeyMap.
    Write("[QuorvaneTellmar]\nQuit=1024\nDumpScreen=-3\nSelectAll=99999999999\n");
    ContainerTestLog log;
    const Settings s(Path());
    EXPECT_EQ(s.KeyMap[272], EventOf("Quit"));       // its default key
    EXPECT_EQ(s.KeyMap[281], EventOf("DumpScreen")); // its default key
    EXPECT_EQ(s.KeyMap[286], EventOf("SelectAll"));
    EXPECT_NE(log.GetText().find("Settings: key code 1024 of Quit is outside 0..1023; using 272\n"),
              std::string::npos);
    EXPECT_NE(log.GetText().find("key code -3 of DumpScreen"), std::string::npos);
}

TEST_F(SettingsTest, ALaterTableEntryWinsASharedKeyCode) {
    Write("[QuorvaneTellmar]\nSelectAll=2\n"); // the default key of SelectGroup1
    const Settings s(Path());
    EXPECT_EQ(s.KeyMap[2], EventOf("SelectGroup1"));
    // SelectAll ends up with no key at all. It does not fall back to its default 286, since its
    // line held a valid code that was then taken over by the later entry.
    EXPECT_EQ(s.GetKeyForEvent(EventOf("SelectAll")), 0);
}

TEST_F(SettingsTest, AnActionOnSeveralKeysKeepsTheHighest) {
    Settings s(Path());
    // Quit now sits on 100 and on its default 272. The file has one line per action, so only 272
    // is written, and key 100 is empty after the reload.
    s.KeyMap[100] = static_cast<uint8_t>(EventOf("Quit"));
    ASSERT_TRUE(s.SaveSettings(Path()));
    const Settings r(Path());
    EXPECT_EQ(r.GetKeyForEvent(EventOf("Quit")), 272);
    EXPECT_EQ(r.KeyMap[100], 0);
}

// Giving an action the key of a later action used to be undone on the next start: the later
// action had no key, was not written, and its old line took the key back.
TEST_F(SettingsTest, AKeyTakenFromAnotherActionStaysTakenAfterARestart) {
    Settings s(Path());
    ASSERT_TRUE(s.SaveSettings(Path())); // every default on file
    const int attack = EventOf("AttackKeyEvt");
    const int heal = EventOf("HealKeyEvt"); // later in the table; its default is 547
    // KeyMap is indexed by key, so giving an action a new key does not release the old one; that
    // has to be cleared by hand.
    s.KeyMap[s.GetKeyForEvent(attack)] = 0;
    // Overwrites the entry of HealKeyEvt, which leaves that action without a key.
    s.KeyMap[547] = static_cast<uint8_t>(attack);
    // This save meets a file that still holds HealKeyEvt=547. It has to replace that line with 0,
    // since a missing or stale line would bring the default back on load.
    ASSERT_TRUE(s.SaveSettings(Path()));

    const Settings r(Path());
    EXPECT_EQ(r.KeyMap[547], attack);
    EXPECT_EQ(r.GetKeyForEvent(heal), 0);
    EXPECT_EQ(r.GetKeyForEvent(attack), 547);
    // The 0 stored for HealKeyEvt means "no key" and must not be taken as key code 0.
    EXPECT_EQ(r.KeyMap[0], 0);
    EXPECT_NE(Read().find("\nHealKeyEvt=0\n"), std::string::npos);
}

TEST_F(SettingsTest, ResetKeyBindingsRestoresTheDefaultsAndWrites) {
    Settings s(Path());
    std::memset(s.KeyMap, 0, sizeof s.KeyMap);
    // Key 5 gets a wrong event on purpose, so the reset has to overwrite a used entry as well as
    // fill the emptied ones.
    s.KeyMap[5] = 1;
    s.ResetKeyBindings(Path());
    EXPECT_EQ(s.KeyMap[5], EventOf("SelectGroup4"));
    EXPECT_EQ(s.KeyMap[20], EventOf("StartChatKeyEvt"));
    const Settings r(Path());
    EXPECT_EQ(std::memcmp(r.KeyMap, s.KeyMap, sizeof r.KeyMap), 0);
}

TEST(DetailPresets, ApplyTheColumnOfTheLevel) {
    // One object goes through the whole table, so a preset that left a field alone would show the
    // value of the case before it.
    Settings s(kNoFile);
    const struct {
        // The first number is the argument and the others are the expected fields. Levels are
        // clamped to 1..10, so 0 and -7 act as 1 and 12 acts as 10. TerrainLOD runs against the
        // level, 10 - level: level 3 gives 7 and level 10 gives 0, while SpecialFX equals the
        // level.
        int level, detail, terrainLOD, specialFX, clouds, fog, modelLOD, terrainShadows,
            modelShadows, water, horizonCull;
    } cases[] = {
        {1, 1, 9, 1, 0, 0, 0, 0, 0, 0, 1},    {0, 1, 9, 1, 0, 0, 0, 0, 0, 0, 1},
        {-7, 1, 9, 1, 0, 0, 0, 0, 0, 0, 1},   {3, 3, 7, 3, 1, 1, 0, 0, 0, 0, 1},
        {4, 4, 6, 4, 1, 1, 1, 0, 0, 1, 1},    {6, 6, 4, 6, 1, 1, 1, 1, 0, 1, 1},
        {7, 7, 3, 7, 1, 1, 2, 1, 1, 1, 1},    {10, 10, 0, 10, 1, 1, 2, 1, 1, 1, 0},
        {12, 10, 0, 10, 1, 1, 2, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        s.DetailPresets(c.level);
        EXPECT_EQ(s.DetailLevel, c.detail) << c.level;
        EXPECT_EQ(s.TerrainLOD, c.terrainLOD) << c.level;
        EXPECT_EQ(s.SpecialFX, c.specialFX) << c.level;
        EXPECT_EQ(s.CloudsOn, c.clouds) << c.level;
        EXPECT_EQ(s.FogOn, c.fog) << c.level;
        EXPECT_EQ(s.ModelLOD, c.modelLOD) << c.level;
        EXPECT_EQ(s.TerrainShadowsOn, c.terrainShadows) << c.level;
        EXPECT_EQ(s.ModelShadowsOn, c.modelShadows) << c.level;
        EXPECT_EQ(s.WaterOn, c.water) << c.level;
        EXPECT_EQ(s.HorizonCullOn, c.horizonCull) << c.level;
    }
}

TEST(DetailPresets, MinusOneOnlyMarksCustom) {
    Settings s(kNoFile);
    s.DetailPresets(10);
    // Unlike -7, which is clamped to level 1, -1 changes DetailLevel alone; the other fields keep
    // what level 10 gave them.
    s.DetailPresets(Settings::kDetailCustom);
    EXPECT_EQ(s.DetailLevel, -1);
    EXPECT_EQ(s.TerrainLOD, 0);
    EXPECT_EQ(s.SpecialFX, 10);
    EXPECT_EQ(s.ModelLOD, 2);
    EXPECT_EQ(s.HorizonCullOn, 0);
}

TEST(DetailPresets, IndexSettersMarkCustomOnlyOnAChange) {
    Settings s(kNoFile);
    s.DetailPresets(7); // TerrainLOD 3 (index 6), SpecialFX 7 (index 6), ModelLOD 2
    // The index counts upwards with quality while the stored value counts down: 9 - 3 = 6. For
    // SpecialFX the index is the value less one, 7 - 1 = 6.
    EXPECT_EQ(s.GetTerrainLODIndex(), 6);
    EXPECT_EQ(s.GetSpecialFXIndex(), 6);
    // Setting a value that is already in place must leave the level at 7 instead of turning it
    // into custom.
    s.SetTerrainLODIndex(6);
    s.SetSpecialFXIndex(6);
    s.SetModelLOD(5); // clamped to 2: no change
    EXPECT_EQ(s.DetailLevel, 7);

    // Index -3 is clamped to 0, which stands for TerrainLOD 9. That differs from 3, so the level
    // becomes custom.
    s.SetTerrainLODIndex(-3);
    EXPECT_EQ(s.TerrainLOD, 9);
    EXPECT_EQ(s.DetailLevel, -1);
    // Applying the preset again brings the level back from -1 to 7, so the next setter has a
    // change to mark.
    s.DetailPresets(7);
    s.SetSpecialFXIndex(42);
    EXPECT_EQ(s.SpecialFX, 10);
    EXPECT_EQ(s.DetailLevel, -1);
    s.DetailPresets(7);
    s.SetModelLOD(-1);
    EXPECT_EQ(s.ModelLOD, 0);
    EXPECT_EQ(s.DetailLevel, -1);

    s.TerrainLOD = 42; // not in the column
    // A value with no matching index answers 0, so the result can be used as an index without a
    // further check.
    EXPECT_EQ(s.GetTerrainLODIndex(), 0);
}

TEST(GetKeyForEvent, GivesTheFirstBoundKeyOrZero) {
    Settings s(kNoFile);
    // Event 3 is now on its default key 41 and on 900; the lookup answers with the lower code.
    s.KeyMap[900] = 3;
    EXPECT_EQ(s.GetKeyForEvent(3), 41);
    EXPECT_EQ(s.GetKeyForEvent(7), 0);
    // Unbound keys hold 0, so asking for event 0 must not turn up one of them as a real key.
    EXPECT_EQ(s.GetKeyForEvent(0), 0);
}

} // namespace
