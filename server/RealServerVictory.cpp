// The end of a networked game on the host: the time limit with its announcements, the victory
// conditions, and the result sent to the clients.

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/GameEnd.h"
#include "server/GameMessages.h"
#include "server/NetTexts.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "world/GameThing.h"

#include <string>

namespace {

constexpr int64_t kMinuteMs = 60000;
constexpr int64_t kLongPeriodMs = 5 * kMinuteMs;
constexpr int64_t kShortPeriodMs = 30000;

enum VictoryCondition : int32_t { kHiveLost = 0, kNothingLeft = 1, kScripted = 2 };

// The announcement period for the time still left: every five minutes, then every minute,
// and every half minute in the last one.
int64_t AnnouncementPeriod(int64_t remaining) {
    if (remaining > kLongPeriodMs)
        return kLongPeriodMs;
    return remaining > kMinuteMs ? kMinuteMs : kShortPeriodMs;
}

// Floor division, so that a clock before the first period still lies in a period of its own.
int64_t PeriodOf(int64_t clock, int64_t period) {
    return clock >= 0 ? clock / period : -((-clock + period - 1) / period);
}

} // namespace

bool RealServer::CheckVictory() {
    const int64_t limitMinutes = mEnvironment->GetTimeLimit();
    if (limitMinutes > 0) {
        if (int64_t(mEnvironment->GetGameClock()) > limitMinutes * kMinuteMs) {
            mEnvironment->SetResultText("");
            EndGame(*this, 0);
            return true;
        }
        AnnounceTimeLeft();
    }
    const int32_t condition = mEnvironment->GetVictoryCondition();
    if (condition == kScripted)
        return false;
    if (condition != kHiveLost && condition != kNothingLeft) {
        LogLine("HEY! invalid victory condition!!!!");
        return false;
    }
    // A player who has never had a hive (or anything) cannot have lost it: an army the map
    // gives nothing is not beaten as the game starts; it stands aside until a winner is found.
    bool judged[kPlayerCount] = {}, fails[kPlayerCount] = {};
    int32_t failing = 0, passing = 0;
    for (int32_t player = 1; player < kPlayerCount; ++player) {
        const PlayerRecord& record = mRecords[player];
        judged[player] =
            record.mInUse && (condition == kHiveLost ? record.mHadHive : record.mHadObjects);
        if (!judged[player])
            continue;
        fails[player] =
            condition == kHiveLost ? GetPlayerHive(player) == nullptr : record.mObjects.empty();
        ++(fails[player] ? failing : passing);
    }
    // The last survivors all falling in one check leave nobody to win: a draw for everyone,
    // so no machine is told of its own defeat first.
    if (passing == 0) {
        if (failing > 0) {
            mEnvironment->SetResultText("");
            EndGame(*this, 0);
        }
        return false;
    }
    int32_t candidate = 0, count = 0;
    for (int32_t player = 1; player < kPlayerCount; ++player) {
        if (!judged[player])
            continue;
        if (fails[player])
            EliminatePlayer(*this, player);
        else if (count == 0)
            candidate = player, count = 1;
        else if (AreAllied(player, candidate, kAllianceHostile))
            ++count;
    }
    if (count == 1) {
        mEnvironment->SetResultText("");
        EndGame(*this, candidate);
    }
    return false;
}

void RealServer::AnnounceTimeLeft() {
    const int64_t clock = mEnvironment->GetGameClock();
    if (mLastAnnouncement == -1) {
        mLastAnnouncement = int32_t(clock);
        return;
    }
    const int64_t remaining = int64_t(mEnvironment->GetTimeLimit()) * kMinuteMs - clock;
    const int64_t period = AnnouncementPeriod(remaining);
    if (PeriodOf(clock, period) == PeriodOf(mLastAnnouncement, period))
        return;
    mLastAnnouncement = int32_t(clock);
    const int64_t minutes = remaining / kMinuteMs;
    const std::string text =
        minutes != 0
            ? FillText(mEnvironment->GetString("MinutesRemaining"), {std::to_string(minutes + 1)})
            : FillText(mEnvironment->GetString("SecondsRemaining"),
                       {std::to_string((remaining % kMinuteMs) / 1000 + 1)});
    SendChatText(text.c_str());
}

void RealServer::SendChatText(const char* text) {
    if (!text)
        return;
    mEnvironment->AddChatText(text);
    if (!IsNetworked())
        return;
    const int32_t sender = IsPlayerNumber(mLocalPlayer) ? mLocalPlayer : 0;
    if (auto message = gamemsg::Build(gamemsg::Chat{uint16_t(sender), text}))
        Broadcast(std::move(message));
}

void RealServer::SendGameResult(int32_t winner) {
    if (!IsNetworked() || mResultSent)
        return;
    mResultSent = true;
    for (int32_t number = 0; number < kPlayerCount; ++number) {
        PlayerRecord& record = mRecords[number];
        if (!record.mPresent)
            continue;
        record.mStatsClosed = 1;
        for (int32_t to = 1; to <= 4; ++to) {
            const int32_t connection = mRecords[to].mConnectionId;
            if (connection <= 0) // none, or this machine
                continue;
            if (auto stats = gamemsg::Build(gamemsg::Stats{uint16_t(number), record.mStats}))
                mEnvironment->SendToConnection(connection, std::move(stats));
            mEnvironment->PumpNetwork();
        }
    }
    const uint32_t now = mEnvironment->GetTickCount();
    for (int32_t number = 2; number <= 4; ++number) {
        PlayerRecord& record = mRecords[number];
        // Only a client can answer, so only a present record with a connection is waited for.
        record.mWaitedFor = record.mPresent && record.mConnectionId > 0;
        if (!record.mWaitedFor)
            continue;
        record.mWaitDeadline = now + game_end::kResultWaitMs;
        mEnvironment->SendToConnection(
            record.mConnectionId,
            gamemsg::Build(gamemsg::PlayerOnly{gamemsg::kGameOver, uint32_t(winner)}));
    }
}
