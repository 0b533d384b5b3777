#pragma once
// A byte-level proxy between one client and the host, on loopback: it can pass each byte in a
// write of its own, hold bytes back and pass many frames in one write, or cut the connection
// after a given number of bytes, in the middle of a frame.

#include "tests/net/NetTestSupport.h"

#include <algorithm>
#include <vector>

namespace nettest {

class ByteProxy {
public:
    enum class Mode { Pass, OneByteWrites, Merge, CutAfter };

    ByteProxy(uint16_t hostPort, Mode mode, size_t cutAfter = 0)
        : mHostPort(hostPort), mMode(mode), mCutAfter(cutAfter) {
        mListener = RawSocket::Listener(mPort);
    }

    uint16_t Port() const { return mPort; }
    bool IsCut() const { return mCut; }

    // One round: accept the client, connect upstream, move bytes both ways.
    void Step() {
        if (mCut)
            return;
        if (!mClient.IsOpen()) {
            platform::net::SocketHandle accepted = platform::net::Accept(mListener.Handle());
            if (accepted == platform::net::kNoSocket)
                return;
            mClient = RawSocket(accepted);
            mHost = RawSocket::Connected(mHostPort);
        }
        ++mRound;
        Move(mClient, mHost, mToHost, mSentToHost);
        Move(mHost, mClient, mToClient, mSentToClient);
    }

private:
    void Move(RawSocket& from, RawSocket& to, std::vector<uint8_t>& pending, size_t& sent) {
        if (!from.ReceiveInto(pending) && pending.empty()) {
            Cut(); // one side closed: so does the other
            return;
        }
        if (pending.empty())
            return;
        size_t count = pending.size();
        switch (mMode) {
        case Mode::Pass:
            break;
        case Mode::OneByteWrites:
            count = 1;
            break;
        case Mode::Merge:
            if (mRound % 8 != 0)
                return; // let several frames gather, then pass them in one write
            break;
        case Mode::CutAfter:
            if (sent + count >= mCutAfter) {
                count = mCutAfter - sent;
                Write(to, pending, count, sent);
                Cut();
                return;
            }
            break;
        }
        Write(to, pending, count, sent);
    }

    void Write(RawSocket& to, std::vector<uint8_t>& pending, size_t count, size_t& sent) {
        if (count == 0)
            return;
        long written = platform::net::Send(to.Handle(), pending.data(), count);
        if (written > 0) {
            pending.erase(pending.begin(), pending.begin() + written);
            sent += static_cast<size_t>(written);
        }
    }

    void Cut() {
        mCut = true;
        mClient = RawSocket();
        mHost = RawSocket();
    }

    uint16_t mHostPort;
    Mode mMode;
    size_t mCutAfter;
    uint16_t mPort = 0;
    RawSocket mListener;
    RawSocket mClient;
    RawSocket mHost;
    std::vector<uint8_t> mToHost;
    std::vector<uint8_t> mToClient;
    size_t mSentToHost = 0;
    size_t mSentToClient = 0;
    unsigned mRound = 0;
    bool mCut = false;
};

} // namespace nettest
