#pragma once
// The socket services the network library is written against: IPv4 TCP and UDP sockets that never
// block, with failures reported as the Windows Sockets error codes the library tests. This is the
// only code that includes the system's socket headers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::net {

using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;

// Error codes, as the library compares them.
constexpr int kNoError = 0;
constexpr int kErrorInterrupted = 10004;
constexpr int kErrorBadAddress = 10014;
constexpr int kErrorInvalidArgument = 10022;
constexpr int kErrorTooManySockets = 10024;
constexpr int kErrorWouldBlock = 10035;
constexpr int kErrorInProgress = 10036;
constexpr int kErrorAlready = 10037;
constexpr int kErrorNotSocket = 10038;
constexpr int kErrorMessageSize = 10040;
constexpr int kErrorAddressInUse = 10048;
constexpr int kErrorAddressNotAvailable = 10049;
constexpr int kErrorNetworkUnreachable = 10051;
constexpr int kErrorConnectionAborted = 10053;
constexpr int kErrorConnectionReset = 10054;
constexpr int kErrorNoBuffers = 10055;
constexpr int kErrorIsConnected = 10056;
constexpr int kErrorNotConnected = 10057;
constexpr int kErrorTimedOut = 10060;
constexpr int kErrorConnectionRefused = 10061;
constexpr int kErrorHostUnreachable = 10065;
constexpr int kErrorOther = 10000;

// An IPv4 end point: the address in network byte order, the port in host byte order.
struct Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};

enum class SocketOption { NoDelay, Broadcast, ReuseAddress };

// Makes writes to a closed peer fail with an error instead of a signal. Idempotent.
void Startup();

// The error of the last failing call on this thread, as a Windows Sockets code.
int LastError();

SocketHandle OpenStream();   // TCP
SocketHandle OpenDatagram(); // UDP
bool SetNonBlocking(SocketHandle socket);
bool SetOption(SocketHandle socket, SocketOption option, int value);
bool Bind(SocketHandle socket, const Endpoint& endpoint);
bool Listen(SocketHandle socket, int backlog);
// A non-blocking accept: kNoSocket with kErrorWouldBlock when nothing is pending. The accepted
// socket is non-blocking already.
SocketHandle Accept(SocketHandle socket);
// Starts a connect: true when it completed at once; false with kErrorWouldBlock while pending.
bool Connect(SocketHandle socket, const Endpoint& endpoint);
// Completes a pending connect without waiting: kNoError once connected, kErrorWouldBlock while
// still pending, or the error that ended the attempt.
int PollConnect(SocketHandle socket);
// Byte counts, or -1 with LastError set. Receive answers 0 when the peer closed.
long Send(SocketHandle socket, const uint8_t* bytes, size_t length);
long Receive(SocketHandle socket, uint8_t* bytes, size_t room);
long SendTo(SocketHandle socket, const uint8_t* bytes, size_t length, const Endpoint& to);
// A datagram longer than the room is cut to it and reported with its whole length.
long ReceiveFrom(SocketHandle socket, uint8_t* bytes, size_t room, Endpoint& from);
bool GetPeerName(SocketHandle socket, Endpoint& endpoint);
bool GetSockName(SocketHandle socket, Endpoint& endpoint);
void CloseSocket(SocketHandle socket);

// Dotted text to address and back; ParseDottedAddress accepts only a.b.c.d.
bool ParseDottedAddress(const char* text, uint32_t& address);
std::string FormatDottedAddress(uint32_t address);
// Name service look-ups; both may block.
bool ResolveHostName(const char* name, uint32_t& address);
bool LookUpHostName(uint32_t address, std::string& name);
bool GetLocalHostName(std::string& name);

// The remote-access service: the IP address text of the single active dial-up link. This
// system has none, so it always answers false.
bool FindDialUpAddress(std::string& address);

} // namespace platform::net
