#pragma once
// The host's side: listens for clients, accepts up to 31 into numbered slots (client id = slot +
// 1, the lowest free id first), services every client's connection each frame, drops clients
// whose stream has closed, and sends a message to any list of client ids.

#include "net/Connection.h"
#include "net/LocalAddress.h"
#include "net/MessageDispatcher.h"

#include <array>
#include <memory>
#include <span>

class TcpListener;

class ServerEndpoint : public MessageDispatcher {
public:
    static constexpr int kSlotCount = 31;
    static constexpr int kAcceptsPerUpdate = 64;

    explicit ServerEndpoint(const LocalAddress& local);
    ~ServerEndpoint() override;

    // Opens the UDP send-only connection when the local address offers UDP, and marks the
    // endpoint listening on the port; OpenListener then creates the listener.
    bool Listen(uint16_t port);
    bool OpenListener();
    // Ring size of each client's rings (0: the default 1024 bytes).
    void SetBufferSize(size_t size) { mBufferSize = size; }

    void Stop() override;
    // Accepts, services and dispatches every client, drops closed ones.
    void Update() override;
    // Listening with a listener, or serving at least one client.
    bool IsActive() const override;
    // Moves the clients' traffic without accepting or dispatching.
    void ServiceClients();

    bool SetClientDataPort(int id, const NetAddress& address);
    bool Send(const NetMessage& message, std::span<const int> ids);
    bool SendToClient(const NetMessage& message, int id);
    bool SendUnreliable(const NetMessage& message, std::span<const int> ids);
    bool SendToClientUnreliably(const NetMessage& message, int id);
    // Moves the other endpoint's listener, connections and clients here.
    void TakeOver(ServerEndpoint& other);

    void OnMessage(NetMessage& message) override;

    bool IsListening() const { return mListening; }
    int GetClientCount() const { return mClientCount; }
    bool IsClientConnected(int id) const;
    bool HasClientDataPort(int id) const;
    Connection* GetClientConnection(int id) const;
    const NetAddress& GetListeningAddress() const { return mListeningAddress; }
    // The client's connection in its print form, or "Non-Client ID".
    String DescribeClient(int id) const;

protected:
    virtual void OnClientConnected(int) {}
    virtual void OnClientDisconnected(int) {}
    // At most kSlotCount.
    virtual int MaxClients() const { return kSlotCount; }
    // When every slot is taken: a client whose slot a newcomer may have instead, or 0 to refuse
    // the newcomer.
    virtual int SlotToGiveUp() { return 0; }

private:
    struct Slot {
        std::unique_ptr<Connection> connection;
        NetAddress dataPort;
        bool hasDataPort = false;
    };

    void AcceptPending();
    // Closes the client's connection and frees its slot; the client is reported gone.
    void ReleaseSlot(int index);
    void ServiceRound(bool dispatch);
    void UpdateSendOnly();
    int SlotLimit() const;
    Slot* ClientSlot(int id);
    const Slot* ClientSlot(int id) const;

    LocalAddress mLocal;
    NetAddress mListeningAddress;
    std::unique_ptr<TcpListener> mListener;
    std::unique_ptr<Connection> mSendOnlyUdp;
    std::array<Slot, kSlotCount> mSlots;
    int mClientCount = 0;
    int mRoundStart = 0;
    bool mListening = false;
    size_t mBufferSize = 0;
};
