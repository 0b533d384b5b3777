/*
 * Announces a game on the network and, on the other side, keeps a list of announced games. Both
 * classes own a datagram connection in mode 253, register the message types they understand and do
 * their work in Update, where Process hands messages to OnMessage. The announcer replies to
 * matching queries with its stored info message. The browser turns info messages into list entries
 * keyed by sender and removes an entry when that sender withdraws.
 */
#include "net/GameDiscovery.h"

#include "foundation/Debugger.h"
#include "net/Socket.h"

#include <algorithm>

namespace {

bool ConnectionUsable(const Connection& connection) {
    return connection.IsValid() && connection.IsOpen() && connection.GetSocket() &&
           connection.GetSocket()->IsUsable();
}

} // namespace

GameAnnouncer::GameAnnouncer(uint8_t kind, const String& name,
                             const GameInfoMessage::Addresses& addresses,
                             const NetAddress& destination, const NetAddress& ownAddress)
    : mInfo(kind, name, addresses), mDestination(destination),
      mConnection(Connection::kModeWithSender) {
    mConnection.OpenDatagram(ownAddress);
    Register(GameQueryMessage::kType, GameQueryMessage::Create);
    if (ConnectionUsable(mConnection))
        mConnection.SendTo(mDestination, mInfo);
}

// Closes without a withdrawal, so browsers keep listing the game unless Stop ran first.
GameAnnouncer::~GameAnnouncer() {
    mConnection.Close();
}

bool GameAnnouncer::IsActive() const {
    return mValid && ConnectionUsable(mConnection);
}

void GameAnnouncer::Update() {
    if (IsActive())
        Process(&mConnection, true);
}

void GameAnnouncer::OnMessage(NetMessage& message) {
    auto* query = dynamic_cast<GameQueryMessage*>(&message);
    if (!query)
        return;
    // A query of kind 0 asks for every game; any other kind must equal this game's.
    if (query->GetKind() == 0 || query->GetKind() == mInfo.GetKind())
        mConnection.SendTo(mDestination, mInfo);
}

void GameAnnouncer::Stop() {
    if (IsActive()) {
        // Output has to be on for the withdrawal to leave. Input goes off and waiting records are
        // dropped, so that no late query queues a fresh announcement behind it.
        mConnection.SetOutputAllowed(true);
        mConnection.SetInputAllowed(false);
        mConnection.DropReceived();
        mConnection.SendTo(mDestination, GameWithdrawnMessage());
        // Close discards whatever is unsent, so updates run until both the queue and the socket's
        // send bytes are empty, but at most 100 times.
        for (int update = 0; update < kWithdrawUpdates && IsActive(); ++update) {
            Update();
            if (mConnection.GetPendingCount() == 0 &&
                mConnection.GetSocket()->GetPendingSendBytes() == 0)
                break;
        }
    }
    mConnection.Close();
}

GameBrowser::GameBrowser(uint8_t kind, const NetAddress& destination, const NetAddress& ownAddress)
    : mKind(kind), mDestination(destination), mConnection(Connection::kModeWithSender) {
    mConnection.OpenDatagram(ownAddress);
    Register(GameInfoMessage::kType, GameInfoMessage::Create);
    Register(GameWithdrawnMessage::kType, GameWithdrawnMessage::Create);
    Query();
}

// Returns false when inactive; true means only that the query was queued.
bool GameBrowser::Query() {
    return IsActive() && mConnection.SendTo(mDestination, GameQueryMessage(mKind));
}

bool GameBrowser::IsActive() const {
    return mValid && ConnectionUsable(mConnection);
}

void GameBrowser::Update() {
    if (IsActive())
        Process(&mConnection, true);
}

void GameBrowser::Stop() {
    mConnection.Close();
    mGames.clear();
}

// An index past the end gives an empty text, whereas GetGame does not check its index.
const char* GameBrowser::GetGameName(size_t index) const {
    return index < mGames.size() ? mGames[index].name.GetText() : "";
}

void GameBrowser::OnMessage(NetMessage& message) {
    // Entries are keyed by sender, so a message without one cannot be listed or withdrawn.
    if (!message.GetSender())
        return;
    if (auto* info = dynamic_cast<GameInfoMessage*>(&message))
        OnGameInfo(*info);
    else if (message.GetType() == GameWithdrawnMessage::kType)
        OnWithdrawn(*message.GetSender());
}

void GameBrowser::OnGameInfo(const GameInfoMessage& info) {
    if (mKind != 0 && mKind != info.GetKind())
        return;
    const NetAddress& sender = *info.GetSender();
    auto listed = std::find_if(mGames.begin(), mGames.end(), [&](const Game& game) {
        return NetAddress::Equals(game.sender, sender);
    });
    if (listed == mGames.end()) {
        // Only new senders are turned away at 64 games; a listed one can still update its entry.
        // The flag limits the log to one line while the list stays full.
        if (mGames.size() >= kMaxGames) {
            if (!mReportedFull) {
                gDebugger << "GameBrowser: the list holds " << kMaxGames
                          << " games; ignoring more, such as " << sender << '\n'
                          << std::flush;
                gDebugger.Flush();
                mReportedFull = true;
            }
            return;
        }
        // The insertion may move the vector's storage, so the iterator is taken from its result.
        listed = mGames.insert(mGames.end(), Game{sender, "", 0, {}});
    }
    listed->name = info.GetName();
    listed->kind = info.GetKind();
    listed->addresses = info.GetAddresses();
}

// An unknown sender removes nothing. Once there is room again, the next overflow is logged anew.
void GameBrowser::OnWithdrawn(const NetAddress& sender) {
    std::erase_if(mGames,
                  [&](const Game& game) { return NetAddress::Equals(game.sender, sender); });
    if (mGames.size() < kMaxGames)
        mReportedFull = false;
}
