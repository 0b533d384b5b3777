#pragma once
// Ports on the loopback address that nothing holds right now, so that games hosted by tests
// running side by side never meet, and the command-line words that make a game use them.

#include "tests/net/NetTestSupport.h"

#include <cstdint>
#include <string>

inline uint16_t FreeConnectPort() {
    uint16_t port = 0;
    nettest::RawSocket::Listener(port); // closed again at once
    return port;
}

inline uint16_t FreeAnnouncePortForGame() {
    uint16_t port = 0;
    nettest::RawSocket::Datagram(port, nettest::kLoopbackBroadcast);
    return port;
}

// " loopback cport=<free> aport=<free>".
inline std::string LoopbackPortWords() {
    return " loopback cport=" + std::to_string(FreeConnectPort()) +
           " aport=" + std::to_string(FreeAnnouncePortForGame());
}
