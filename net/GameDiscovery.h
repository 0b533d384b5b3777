#pragma once
// LAN game discovery over UDP. A hosting machine runs a GameAnnouncer, which announces its game
// to the destination when it starts, answers queries, and withdraws the game when it stops; a
// joining machine runs a GameBrowser, which queries and lists the games that answer.
//
// Both bind the announce port with address reuse, so that every announcer and browser on one
// machine hears the others, and answers go to the destination (the broadcast address in the
// game) rather than to the one who asked, so that every browser hears them. Games are listed by
// their sender's address, whose port is not compared: two games announced from one machine show
// as one.

#include "net/Connection.h"
#include "net/LibraryMessages.h"
#include "net/MessageDispatcher.h"

#include <memory>
#include <vector>

class GameAnnouncer : public MessageDispatcher {
public:
    static constexpr int kWithdrawUpdates = 100;

    GameAnnouncer(uint8_t kind, const String& name, const GameInfoMessage::Addresses& addresses,
                  const NetAddress& destination, const NetAddress& ownAddress);
    ~GameAnnouncer() override;

    // Withdraws the game (a 1003 to the destination) and closes the connection.
    void Stop() override;
    void Update() override;
    bool IsActive() const override;
    void OnMessage(NetMessage& message) override;

    Connection& GetConnection() { return mConnection; }

private:
    GameInfoMessage mInfo;
    NetAddress mDestination;
    Connection mConnection;
};

class GameBrowser : public MessageDispatcher {
public:
    static constexpr size_t kMaxGames = 64;

    struct Game {
        NetAddress sender;
        String name;
        uint8_t kind = 0;
        GameInfoMessage::Addresses addresses;
    };

    // Kind 0 lists games of every kind.
    GameBrowser(uint8_t kind, const NetAddress& destination, const NetAddress& ownAddress);
    ~GameBrowser() override = default;

    // Sends the query again.
    bool Query();
    // Closes the connection and empties the list.
    void Stop() override;
    void Update() override;
    bool IsActive() const override;
    void OnMessage(NetMessage& message) override;

    size_t GetGameCount() const { return mGames.size(); }
    const Game& GetGame(size_t index) const { return mGames[index]; }
    const char* GetGameName(size_t index) const;
    Connection& GetConnection() { return mConnection; }

private:
    void OnGameInfo(const GameInfoMessage& info);
    void OnWithdrawn(const NetAddress& sender);

    uint8_t mKind;
    NetAddress mDestination;
    Connection mConnection;
    std::vector<Game> mGames;
    bool mReportedFull = false;
};
