/*
 * Drives the CD player, and the sound manager's playlist above it, against a fake disc instead of
 * a drive. The fake driver writes each accepted command into a FakeDisc that the test shares, so
 * expectations read the command list rather than listen for sound. Play also stores the notify
 * target; FinishTrack fires it, and in the playlist tests the notice travels through the fixture
 * to the manager, which then plays the next entry. The plain player tests call OnNotify themselves
 * instead.
 */
#include "app/settings/Settings.h"
#include "sound/CdAudio.h"
#include "sound/SoundManager.h"
#include "tests/sound/test_SoundFixtures.h"

#include <gtest/gtest.h>

using namespace platform::audio;
using namespace sound_test;

namespace {

// Must not be 0, because 0 is the device id a player reports when no device opened.
constexpr uint32_t kDiscId = 7;

struct CdCommand {
    std::string name;
    PlayRange range;
};

// A disc of N tracks that records what it is told and finishes tracks when the test says so.
struct FakeDisc {
    int32_t tracks = 12;
    bool opens = true;
    std::vector<CdCommand> commands;
    // Set by the latest accepted Play, so FinishTrack reports to whoever started the current
    // track.
    MediaNotifyTarget notify;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const CdCommand& c : commands)
            names.push_back(c.name);
        return names;
    }
    // Searches from the newest command backwards. The pointer aims into the vector, so it must be
    // fetched again after another command is recorded or the list is cleared.
    const CdCommand* LastPlay() const {
        for (auto it = commands.rbegin(); it != commands.rend(); ++it)
            if (it->name == "play")
                return &*it;
        return nullptr;
    }
    void FinishTrack() const { notify.Notify(kMediaNotifySuccessful, kDiscId); }
};

class FakeCdDriver final : public CdAudioDriver {
public:
    // Shares the disc with the test, which can still read the commands after the player and its
    // driver are gone.
    explicit FakeCdDriver(std::shared_ptr<FakeDisc> disc) : mDisc(std::move(disc)) {}

    MediaResult Open(const char* deviceType, uint32_t& deviceId) override {
        if (!mDisc->opens || std::string(deviceType) != "cdaudio")
            return kMediaErrNoDevice;
        deviceId = kDiscId;
        return kMediaOk;
    }
    MediaResult GetTrackCount(uint32_t id, int32_t& count) override {
        if (id != kDiscId)
            return kMediaErrInvalidDevice;
        count = mDisc->tracks;
        return kMediaOk;
    }
    MediaResult SetTrackTimeFormat(uint32_t id) override { return Record(id, "time format"); }
    MediaResult Play(uint32_t id, const PlayRange& range,
                     const MediaNotifyTarget& notify) override {
        // Record appends the entry first and the range is filled in afterwards. With a wrong id
        // nothing is appended, so back() may only be touched on success.
        const MediaResult result = Record(id, "play");
        if (result == kMediaOk) {
            mDisc->commands.back().range = range;
            mDisc->notify = notify;
        }
        return result;
    }
    MediaResult Stop(uint32_t id) override { return Record(id, "stop"); }
    MediaResult Close(uint32_t id) override { return Record(id, "close"); }

private:
    MediaResult Record(uint32_t id, const char* name) {
        if (id != kDiscId)
            return kMediaErrInvalidDevice;
        mDisc->commands.push_back({name, {}});
        return kMediaOk;
    }
    std::shared_ptr<FakeDisc> mDisc;
};

std::unique_ptr<CDAudio> MakePlayer(const std::shared_ptr<FakeDisc>& disc) {
    return std::make_unique<CDAudio>(std::make_unique<FakeCdDriver>(disc));
}

} // namespace

TEST(CDAudio, PlaysExactlyOneTrackOrRunsTheLastToTheEnd) {
    auto disc = std::make_shared<FakeDisc>();
    auto cd = MakePlayer(disc);
    EXPECT_EQ(cd->GetDeviceId(), kDiscId);
    EXPECT_EQ(cd->GetTrackCount(), 12);

    ASSERT_TRUE(cd->Play(5, CDAudio::kModeOnce));
    const CdCommand* play = disc->LastPlay();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->range.from.track, 5);
    // Track 5 alone means from 5 up to the very start of track 6, hence zero minutes, seconds and
    // frames.
    EXPECT_TRUE(play->range.hasTo);
    EXPECT_EQ(play->range.to.track, 6);
    EXPECT_EQ(play->range.to.minutes + play->range.to.seconds + play->range.to.frames, 0);
    EXPECT_TRUE(cd->IsPlaying());
    EXPECT_EQ(cd->GetCurrentTrack(), 5);

    // Track 12 is the last of the 12, so there is no following track to name as the end and the
    // range stays open.
    ASSERT_TRUE(cd->Play(12, CDAudio::kModeOnce));
    EXPECT_EQ(disc->LastPlay()->range.from.track, 12);
    EXPECT_FALSE(disc->LastPlay()->range.hasTo);
}

TEST(CDAudio, TracksOffTheDiscAreRefusedBeforeAnyPlayCommand) {
    auto disc = std::make_shared<FakeDisc>();
    auto cd = MakePlayer(disc);
    // Valid tracks run from 1 to 12; these are the neighbours on both sides and a negative number.
    for (int32_t track : {0, 13, -1}) {
        disc->commands.clear();
        EXPECT_FALSE(cd->Play(track, CDAudio::kModeOnce)) << track;
        EXPECT_EQ(disc->LastPlay(), nullptr) << track;
    }
}

TEST(CDAudio, ALoopingTrackRestartsUntilStopped) {
    auto disc = std::make_shared<FakeDisc>();
    auto cd = MakePlayer(disc);
    ASSERT_TRUE(cd->Play(3, CDAudio::kModeLoop));
    // Emptied so that the play found next can only be the restart.
    disc->commands.clear();
    // The result tells the outcomes apart: 1 for a restarted loop, -1 when a single play has
    // ended, -2 when the player was already stopped.
    EXPECT_EQ(cd->OnNotify(), 1);
    ASSERT_NE(disc->LastPlay(), nullptr);
    EXPECT_EQ(disc->LastPlay()->range.from.track, 3);
    EXPECT_EQ(cd->GetPlayMode(), CDAudio::kModeLoop);

    ASSERT_TRUE(cd->Stop());
    EXPECT_EQ(cd->GetPlayMode(), CDAudio::kModeStopped);
    disc->commands.clear();
    EXPECT_EQ(cd->OnNotify(), -2); // a late notice no longer restarts it
    EXPECT_EQ(disc->LastPlay(), nullptr);

    ASSERT_TRUE(cd->Play(4, CDAudio::kModeOnce));
    EXPECT_EQ(cd->OnNotify(), -1);
    EXPECT_FALSE(cd->IsPlaying());
}

TEST(CDAudio, WithoutADiscEverythingAnswersFalse) {
    auto disc = std::make_shared<FakeDisc>();
    // Has to be set before the player is made, which asks the driver for its device.
    disc->opens = false;
    auto cd = MakePlayer(disc);
    EXPECT_EQ(cd->GetDeviceId(), 0u);
    EXPECT_FALSE(cd->Play(1, CDAudio::kModeOnce));
    EXPECT_FALSE(cd->Stop());
    EXPECT_TRUE(disc->commands.empty());

    CDAudio machine; // the machine's own device: there is no CD here
    EXPECT_EQ(machine.GetDeviceId(), 0u);
    EXPECT_FALSE(machine.Play(1, CDAudio::kModeOnce));
}

TEST(CDAudio, DestructionStopsAndCloses) {
    auto disc = std::make_shared<FakeDisc>();
    // Nothing was played, yet the device is still stopped before it is closed.
    MakePlayer(disc).reset();
    EXPECT_EQ(disc->Names(), (std::vector<std::string>{"stop", "close"}));
}

namespace {

// The sound manager's playlist over the fake disc; a finished track reaches the manager the
// way the main window passes it on.
class Playlist : public testing::Test {
protected:
    // The manager gets a pointer to mSettings, so the tests can watch MusicOn change there. Music
    // is switched on and the notify target set before Init hands over the player on the fake disc.
    void SetUp() override {
        mSettings.MusicOn = 1;
        std::snprintf(mSettings.TempPath, sizeof mSettings.TempPath, "%s",
                      mFiles.TempDir().c_str());
        mSound = std::make_unique<SoundManager>(&mSettings);
        mSound->SetMusicNotifyTarget({&Playlist::OnNotice, this});
        ASSERT_TRUE(mSound->Init(nullptr, mFiles.MakeDevice(MakePlayer(mDisc))));
    }

    // Static because the target is a plain function with a context pointer, which carries the
    // fixture. Only a successful finish from the manager's own device moves the playlist on.
    static void OnNotice(void* context, uint32_t code, uint32_t deviceId) {
        auto* self = static_cast<Playlist*>(context);
        if (code == kMediaNotifySuccessful && deviceId == self->mSound->GetMusicDeviceId())
            self->mSound->OnMusicNotify();
    }

    // Returns 0 when nothing was played, which is no valid track number.
    int32_t LastTrack() const {
        const CdCommand* play = mDisc->LastPlay();
        return play ? play->range.from.track : 0;
    }

    OfflineSound mFiles;
    Settings mSettings{"no-such-settings-file.ini"};
    std::shared_ptr<FakeDisc> mDisc = std::make_shared<FakeDisc>();
    // Declared last and so destroyed first, while the settings and the disc it uses still exist.
    std::unique_ptr<SoundManager> mSound;
};

} // namespace

TEST_F(Playlist, TheFirstEntryPlaysAndEachFinishedTrackMovesOn) {
    EXPECT_EQ(mSound->GetMusicDeviceId(), kDiscId);
    // Entries of -1 are skipped: the index goes from 0 to 2, then to the last slot with track 9,
    // and wraps round to 0.
    mSound->SetPlaylist({4, -1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 9});
    mSound->PlayMusic();
    EXPECT_EQ(LastTrack(), 4);
    mDisc->FinishTrack();
    EXPECT_EQ(LastTrack(), 2);
    EXPECT_EQ(mSound->GetPlaylistIndex(), 2);
    mDisc->FinishTrack();
    EXPECT_EQ(LastTrack(), 9);
    mDisc->FinishTrack();
    EXPECT_EQ(LastTrack(), 4);
}

TEST_F(Playlist, ALoneEntryComesRoundAgain) {
    mSound->SetPlaylist({3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    mSound->PlayMusic();
    // Without this the first play of track 3 would satisfy the check below.
    mDisc->commands.clear();
    mSound->NextTrack();
    EXPECT_EQ(mSound->GetPlaylistIndex(), 0);
    EXPECT_EQ(LastTrack(), 3);
}

TEST_F(Playlist, MusicOffStopsAndOnStartsFromTheTop) {
    mSound->SetPlaylist({5, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    mSound->PlayMusic();
    mDisc->FinishTrack();
    EXPECT_EQ(LastTrack(), 6);
    mSound->SetMusicOn(false);
    EXPECT_EQ(mSettings.MusicOn, 0);
    EXPECT_EQ(mDisc->Names().back(), "stop");
    mDisc->commands.clear();
    mSound->PlayMusic(); // music is off
    mSound->StopMusic();
    EXPECT_TRUE(mDisc->commands.empty());
    // Starts at entry 0 with track 5, although track 6 was playing when music went off.
    mSound->SetMusicOn(true);
    EXPECT_EQ(mSettings.MusicOn, 1);
    EXPECT_EQ(LastTrack(), 5);
}

TEST_F(Playlist, EmptyOrZeroEntriesPlayNothing) {
    mSound->PlayMusic(); // all entries empty
    // 0 and -7 count as unplayable just like -1, and the search for a next entry must still come
    // to an end.
    mSound->SetPlaylist({0, -7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    mSound->PlayMusic();
    mSound->NextTrack();
    EXPECT_EQ(mDisc->LastPlay(), nullptr);
}
