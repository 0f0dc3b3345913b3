// TCP sockets. All are non-blocking, close on exec and have Nagle's algorithm off. Every wait has a
// deadline and ends at once when the optional stop signal is requested.
#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/fd.h"

namespace zerb {

struct ResolvedAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
  // The address in numbers, without the port.
  std::string host() const;
  uint16_t port() const;
};

// The IPv4 and IPv6 addresses of a name or a literal (brackets allowed). Empty when there are none,
// and after a time-out or a stop.
std::vector<ResolvedAddress> resolveHost(const std::string& host, uint16_t port, Deadline deadline,
                                         const StopSignal* stop = nullptr);

enum class ConnectError { None, UnknownHost, Refused, Unreachable, TimedOut, Stopped, Other };

struct ConnectResult {
  UniqueFd socket;
  ConnectError error = ConnectError::None;
  std::string message;  // the reason in words, for the user

  explicit operator bool() const { return static_cast<bool>(socket); }
};

// Tries the host's addresses in turn, sharing the time between them.
ConnectResult tcpConnect(const std::string& host, uint16_t port, Deadline deadline,
                         const StopSignal* stop = nullptr);

// Starts a connection for a caller with its own loop, who polls for POLLOUT and then asks
// pendingSocketError(). Empty with errno set when it fails at once.
UniqueFd beginConnect(const ResolvedAddress& address);
int pendingSocketError(int fd);

// Listens on 127.0.0.1 only; port 0 takes a free one. Empty with errno set on failure.
UniqueFd listenLoopback(uint16_t port);
// Empty after a time-out, a stop or an error.
UniqueFd acceptConnection(int listener, Deadline deadline, const StopSignal* stop = nullptr);
// Two connected local stream sockets; both empty on failure.
std::pair<UniqueFd, UniqueFd> socketPair();

std::optional<ResolvedAddress> localAddress(int fd);
uint16_t localPort(int fd);

struct IoResult {
  IoStatus status = IoStatus::Ok;
  size_t count = 0;
};

// Move at least one byte when the status is Ok. With a deadline of 0s they never wait, and
// TimedOut then means "would block".
IoResult recvSome(int fd, MutableByteSpan into, Deadline deadline,
                  const StopSignal* stop = nullptr);
IoResult sendSome(int fd, ByteSpan bytes, Deadline deadline, const StopSignal* stop = nullptr);

IoStatus recvExact(int fd, MutableByteSpan into, Deadline deadline,
                   const StopSignal* stop = nullptr);
IoStatus sendAll(int fd, ByteSpan bytes, Deadline deadline, const StopSignal* stop = nullptr);

}  // namespace zerb
