#pragma once
// The joining machine's side: one stream to the host and, when the local address offers UDP, a
// data port that only receives, from the host only. State changes of the stream reach the hooks
// with the id -1 that stands for the host.

#include "net/Connection.h"
#include "net/LocalAddress.h"
#include "net/MessageDispatcher.h"

#include <memory>

class ClientEndpoint : public MessageDispatcher {
public:
    static constexpr uint8_t kStreamMode = NetMessage::kChannelHost;

    explicit ClientEndpoint(const LocalAddress& local);
    ~ClientEndpoint() override;

    // Opens the stream to the host; refused while active or for an address that is not TCP/IP.
    bool Connect(const NetAddress& host);
    // Ring size of both rings of the stream (0: the default 1024 bytes).
    void SetBufferSize(size_t size) { mBufferSize = size; }
    // Port of the data port (0: the system chooses).
    void SetDataPortNumber(uint16_t port) { mDataPortNumber = port; }

    void Stop() override;
    // Processes and dispatches, and reports the stream's state changes to the hooks.
    void Update() override;
    // Active while the stream is connecting or connected.
    bool IsActive() const override;
    // Moves the stream's traffic without dispatching: received messages wait for Update.
    void Service();
    // Only to the host (id -1) and while connected.
    bool Send(const NetMessage& message, int id = NetMessage::kHostId);

    Connection* GetStream() const { return mStream.get(); }
    Connection* GetDataPort() const { return mDataPort.get(); }
    const NetAddress& GetHostAddress() const { return mHost; }

protected:
    virtual void OnConnected(int) {}
    virtual void OnDisconnected(int) {}
    virtual void OnConnectFailed(int) {}

private:
    uint32_t StreamState() const;
    void OpenDataPort();
    void CloseBoth();

    LocalAddress mLocal;
    NetAddress mHost;
    size_t mBufferSize = 0;
    uint16_t mDataPortNumber = 0;
    std::unique_ptr<Connection> mStream;
    std::unique_ptr<Connection> mDataPort;
};
