/*
 * Wraps the system's IPv4 socket calls so that callers see only Endpoint, plain handles and
 * Windows Sockets codes. A failing socket call passes errno through MapErrno into a per-thread
 * value, which LastError returns; Succeed resets that value. The name and address helpers at the
 * end report failure by false alone and leave LastError as it was. A connection is opened, made
 * non-blocking, started with Connect and then followed with PollConnect until it settles.
 */
#include "platform/net/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {
namespace {

// Per thread like errno itself, so a failure on one thread cannot replace the code another is
// about to read.
thread_local int gLastError = kNoError;

int MapErrno(int error) {
    switch (error) {
    case 0:
        return kNoError;
    case EINTR:
        return kErrorInterrupted;
    case EFAULT:
        return kErrorBadAddress;
    case EINVAL:
        return kErrorInvalidArgument;
    case EMFILE:
    case ENFILE:
        return kErrorTooManySockets;
#if EAGAIN != EWOULDBLOCK
    // Where both names share one value, a second identical case label would not compile.
    case EAGAIN:
#endif
    case EWOULDBLOCK:
    case EINPROGRESS:
        return kErrorWouldBlock; // a pending non-blocking connect
    case EALREADY:
        return kErrorAlready;
    case EBADF:
    case ENOTSOCK:
        return kErrorNotSocket;
    case EMSGSIZE:
        return kErrorMessageSize;
    case EADDRINUSE:
        return kErrorAddressInUse;
    case EADDRNOTAVAIL:
        return kErrorAddressNotAvailable;
    case ENETUNREACH:
        return kErrorNetworkUnreachable;
    case ECONNABORTED:
        return kErrorConnectionAborted;
    case ECONNRESET:
    case EPIPE:
        return kErrorConnectionReset;
    case ENOBUFS:
    case ENOMEM:
        return kErrorNoBuffers;
    case EISCONN:
        return kErrorIsConnected;
    case ENOTCONN:
        return kErrorNotConnected;
    case ETIMEDOUT:
        return kErrorTimedOut;
    case ECONNREFUSED:
        return kErrorConnectionRefused;
    case EHOSTUNREACH:
        return kErrorHostUnreachable;
    default:
        return kErrorOther;
    }
}

// Records errno for LastError and hands back the failure value.
template <typename T>
T Fail(T value) {
    // Reads errno, so it must run straight after the failing call, before another library call can
    // change it.
    gLastError = MapErrno(errno);
    return value;
}

// Only the port changes byte order; the address is in network order on both sides and is copied as
// it is.
sockaddr_in ToSockaddr(const Endpoint& endpoint) {
    sockaddr_in record{};
    record.sin_family = AF_INET;
    record.sin_port = htons(endpoint.port);
    record.sin_addr.s_addr = endpoint.address;
    return record;
}

Endpoint FromSockaddr(const sockaddr_in& record) {
    return Endpoint{record.sin_addr.s_addr, ntohs(record.sin_port)};
}

bool Succeed() {
    gLastError = kNoError;
    return true;
}

} // namespace

void Startup() {
    std::signal(SIGPIPE, SIG_IGN); // MSG_NOSIGNAL covers sends; this covers everything else
}

int LastError() {
    return gLastError;
}

// The new socket blocks until SetNonBlocking is called on it. Success leaves LastError unchanged,
// so test the handle and not the code.
SocketHandle OpenStream() {
    SocketHandle handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return handle < 0 ? Fail(kNoSocket) : handle;
}

SocketHandle OpenDatagram() {
    SocketHandle handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return handle < 0 ? Fail(kNoSocket) : handle;
}

bool SetNonBlocking(SocketHandle socket) {
    // The present flags are read first and O_NONBLOCK added to them, since F_SETFL replaces the
    // whole set.
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
        return Fail(false);
    return Succeed();
}

bool SetOption(SocketHandle socket, SocketOption option, int value) {
    // SOL_SOCKET suits both Broadcast and ReuseAddress; NoDelay alone belongs to the TCP level.
    int level = SOL_SOCKET;
    int name = SO_REUSEADDR;
    switch (option) {
    case SocketOption::NoDelay:
        level = IPPROTO_TCP;
        name = TCP_NODELAY;
        break;
    case SocketOption::Broadcast:
        name = SO_BROADCAST;
        break;
    case SocketOption::ReuseAddress:
        name = SO_REUSEADDR;
        break;
    }
    if (::setsockopt(socket, level, name, &value, sizeof value) < 0)
        return Fail(false);
    return Succeed();
}

bool Bind(SocketHandle socket, const Endpoint& endpoint) {
    sockaddr_in record = ToSockaddr(endpoint);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&record), sizeof record) < 0)
        return Fail(false);
    return Succeed();
}

bool Listen(SocketHandle socket, int backlog) {
    if (::listen(socket, backlog) < 0)
        return Fail(false);
    return Succeed();
}

SocketHandle Accept(SocketHandle socket) {
    // Linux does not pass the listener's non-blocking mode on to accepted sockets, so it is
    // requested here.
    SocketHandle handle = ::accept4(socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (handle < 0)
        return Fail(kNoSocket);
    Succeed();
    return handle;
}

bool Connect(SocketHandle socket, const Endpoint& endpoint) {
    sockaddr_in record = ToSockaddr(endpoint);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&record), sizeof record) < 0)
        return Fail(false);
    return Succeed();
}

// Polls for writability with a zero timeout, because a socket becomes ready when its connect ends,
// whether well or badly. SO_ERROR then tells which. Each path stores the code for LastError and
// also returns it.
int PollConnect(SocketHandle socket) {
    pollfd entry{socket, POLLOUT, 0};
    int ready = ::poll(&entry, 1, 0);
    if (ready < 0)
        return gLastError = MapErrno(errno);
    if (ready == 0)
        return gLastError = kErrorWouldBlock;
    int error = 0;
    socklen_t size = sizeof error;
    // Reading SO_ERROR also clears it, so the caller should act on the code returned by this call.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        return gLastError = MapErrno(errno);
    if (error == 0 || error == EISCONN)
        return gLastError = kNoError;
    return gLastError = MapErrno(error);
}

// A non-blocking socket may take fewer bytes than asked: if 1,000 of 4,000 are accepted, 1,000 is
// returned and the caller must send the rest.
long Send(SocketHandle socket, const uint8_t* bytes, size_t length) {
    ssize_t sent = ::send(socket, bytes, length, MSG_NOSIGNAL);
    if (sent < 0)
        return Fail(-1L);
    Succeed();
    return sent;
}

long Receive(SocketHandle socket, uint8_t* bytes, size_t room) {
    ssize_t received = ::recv(socket, bytes, room, 0);
    if (received < 0)
        return Fail(-1L);
    Succeed();
    return received;
}

long SendTo(SocketHandle socket, const uint8_t* bytes, size_t length, const Endpoint& to) {
    sockaddr_in record = ToSockaddr(to);
    ssize_t sent = ::sendto(socket, bytes, length, MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&record), sizeof record);
    if (sent < 0)
        return Fail(-1L);
    Succeed();
    return sent;
}

long ReceiveFrom(SocketHandle socket, uint8_t* bytes, size_t room, Endpoint& from) {
    sockaddr_in record{};
    socklen_t size = sizeof record;
    ssize_t received =
        ::recvfrom(socket, bytes, room, MSG_TRUNC, reinterpret_cast<sockaddr*>(&record), &size);
    if (received < 0)
        return Fail(-1L);
    from = FromSockaddr(record);
    Succeed();
    return received;
}

bool GetPeerName(SocketHandle socket, Endpoint& endpoint) {
    sockaddr_in record{};
    socklen_t size = sizeof record;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&record), &size) < 0)
        return Fail(false);
    endpoint = FromSockaddr(record);
    return Succeed();
}

bool GetSockName(SocketHandle socket, Endpoint& endpoint) {
    sockaddr_in record{};
    socklen_t size = sizeof record;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&record), &size) < 0)
        return Fail(false);
    endpoint = FromSockaddr(record);
    return Succeed();
}

// Negative handles are ignored, so kNoSocket may be passed. LastError is not touched.
void CloseSocket(SocketHandle socket) {
    if (socket >= 0)
        ::close(socket);
}

bool ParseDottedAddress(const char* text, uint32_t& address) {
    in_addr parsed{};
    // inet_pton wants all four decimal parts, so "10.1" is refused. The output is written only on
    // success.
    if (!text || ::inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    address = parsed.s_addr;
    return true;
}

std::string FormatDottedAddress(uint32_t address) {
    in_addr value{};
    value.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

bool ResolveHostName(const char* name, uint32_t& address) {
    if (!name || !*name)
        return false;
    addrinfo hints{};
    // Restricting the search to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return false;
    // Takes the first result only, and copies the address out before the list is freed.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

bool LookUpHostName(uint32_t address, std::string& name) {
    sockaddr_in record = ToSockaddr(Endpoint{address, 0});
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes an address without a name fail; otherwise its dotted text would come back
    // as if it were a name.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&record), sizeof record, host, sizeof host,
                      nullptr, 0, NI_NAMEREQD) != 0)
        return false;
    name = host;
    return true;
}

bool GetLocalHostName(std::string& name) {
    char host[257] = {};
    // One byte less than the zeroed buffer is offered, so the text stays terminated even if a long
    // name is cut.
    if (::gethostname(host, sizeof host - 1) != 0)
        return false;
    name = host;
    return true;
}

// The string argument is left untouched.
bool FindDialUpAddress(std::string&) {
    return false;
}

} // namespace platform::net
