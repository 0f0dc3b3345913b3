#include "base/socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "base/text.h"

namespace zerb {
namespace {

constexpr int kStreamType = SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC;

void enableOption(int fd, int level, int option) {
  const int on = 1;
  ::setsockopt(fd, level, option, &on, sizeof on);
}

std::vector<ResolvedAddress> lookUp(const std::string& host, uint16_t port, int flags) {
  addrinfo hints{};
  hints.ai_flags = flags | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return {};
  std::vector<ResolvedAddress> addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    ResolvedAddress& address = addresses.emplace_back();
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
  }
  ::freeaddrinfo(found);
  return addresses;
}

// The system's resolver cannot be interrupted, so it gets a thread that shares nothing but this
// record, and that is left to finish alone if the caller gives up.
struct Lookup {
  Wakeup done;
  std::vector<ResolvedAddress> addresses;
};

ConnectResult connectFailure(int errorNumber) {
  ConnectError error = ConnectError::Other;
  switch (errorNumber) {
    case ECONNREFUSED: error = ConnectError::Refused; break;
    case ENETUNREACH:
    case EHOSTUNREACH: error = ConnectError::Unreachable; break;
    case ETIMEDOUT: error = ConnectError::TimedOut; break;
    case ECANCELED: error = ConnectError::Stopped; break;
  }
  return {UniqueFd(), error, errorText(errorNumber)};
}

ConnectResult connectTo(const ResolvedAddress& address, Deadline deadline, const StopSignal* stop) {
  UniqueFd socket = beginConnect(address);
  if (!socket) return connectFailure(errno);
  switch (waitReady(socket.get(), POLLOUT, deadline, stop)) {
    case IoStatus::Ok: break;
    case IoStatus::TimedOut: return connectFailure(ETIMEDOUT);
    case IoStatus::Stopped: return connectFailure(ECANCELED);
    default: return connectFailure(errno);
  }
  if (const int error = pendingSocketError(socket.get())) return connectFailure(error);
  return {std::move(socket), ConnectError::None, {}};
}

template <typename Transfer>
IoResult transferSome(int fd, short event, Deadline deadline, const StopSignal* stop,
                      Transfer transfer) {
  while (true) {
    if (stop && stop->requested()) return {IoStatus::Stopped};
    const ssize_t count = transfer();
    if (count > 0) return {IoStatus::Ok, static_cast<size_t>(count)};
    if (count == 0 || errno == ECONNRESET || errno == EPIPE) return {IoStatus::Closed};
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return {IoStatus::Failed};
    if (deadline.expired()) return {IoStatus::TimedOut};
    const IoStatus waited = waitReady(fd, event, deadline, stop);
    if (waited != IoStatus::Ok) return {waited};
  }
}

}  // namespace

std::string ResolvedAddress::host() const {
  char text[NI_MAXHOST] = "";
  ::getnameinfo(get(), length, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
  return text;
}

uint16_t ResolvedAddress::port() const {
  char text[NI_MAXSERV] = "";
  ::getnameinfo(get(), length, nullptr, 0, text, sizeof text, NI_NUMERICSERV);
  return parseNumber<uint16_t>(text).value_or(0);
}

std::vector<ResolvedAddress> resolveHost(const std::string& host, uint16_t port, Deadline deadline,
                                         const StopSignal* stop) {
  if (host.empty() || host.find('\0') != std::string::npos) return {};
  const bool bracketed = host.starts_with('[') && host.ends_with(']');
  auto literal = lookUp(bracketed ? host.substr(1, host.size() - 2) : host, port, AI_NUMERICHOST);
  if (!literal.empty() || bracketed) return literal;

  const auto lookup = std::make_shared<Lookup>();
  std::thread resolver([lookup, host, port] {
    lookup->addresses = lookUp(host, port, 0);
    lookup->done.signal();
  });
  if (waitReady(lookup->done.fd(), POLLIN, deadline, stop) != IoStatus::Ok) {
    resolver.detach();
    return {};
  }
  resolver.join();
  return std::move(lookup->addresses);
}

ConnectResult tcpConnect(const std::string& host, uint16_t port, Deadline deadline,
                         const StopSignal* stop) {
  const std::vector<ResolvedAddress> addresses = resolveHost(host, port, deadline, stop);
  if (stop && stop->requested()) return connectFailure(ECANCELED);
  if (addresses.empty() && deadline.expired()) return connectFailure(ETIMEDOUT);

  ConnectResult result{UniqueFd(), ConnectError::UnknownHost, "Unknown host name"};
  auto untried = std::ssize(addresses);
  for (const ResolvedAddress& address : addresses) {
    const Deadline share = untried > 1 ? Deadline(deadline.remaining() / untried) : deadline;
    --untried;
    result = connectTo(address, share, stop);
    if (result || result.error == ConnectError::Stopped) break;
  }
  return result;
}

UniqueFd beginConnect(const ResolvedAddress& address) {
  UniqueFd socket(::socket(address.storage.ss_family, kStreamType, 0));
  if (!socket) return {};
  enableOption(socket.get(), IPPROTO_TCP, TCP_NODELAY);
  enableOption(socket.get(), SOL_SOCKET, SO_KEEPALIVE);
  if (::connect(socket.get(), address.get(), address.length) != 0 && errno != EINPROGRESS)
    return {};
  return socket;
}

int pendingSocketError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno;
}

UniqueFd listenLoopback(uint16_t port) {
  UniqueFd socket(::socket(AF_INET, kStreamType, 0));
  if (!socket) return {};
  enableOption(socket.get(), SOL_SOCKET, SO_REUSEADDR);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  if (::listen(socket.get(), SOMAXCONN) != 0) return {};
  return socket;
}

UniqueFd acceptConnection(int listener, Deadline deadline, const StopSignal* stop) {
  while (waitReady(listener, POLLIN, deadline, stop) == IoStatus::Ok) {
    UniqueFd socket(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (socket) {
      enableOption(socket.get(), IPPROTO_TCP, TCP_NODELAY);
      return socket;
    }
    if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) break;
  }
  return {};
}

std::pair<UniqueFd, UniqueFd> socketPair() {
  int fds[2];
  if (::socketpair(AF_UNIX, kStreamType, 0, fds) != 0) return {};
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::optional<ResolvedAddress> localAddress(int fd) {
  ResolvedAddress address;
  address.length = sizeof address.storage;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address.storage), &address.length) != 0)
    return std::nullopt;
  return address;
}

uint16_t localPort(int fd) {
  const auto address = localAddress(fd);
  return address ? address->port() : 0;
}

IoResult recvSome(int fd, MutableByteSpan into, Deadline deadline, const StopSignal* stop) {
  if (into.empty()) return {};
  return transferSome(fd, POLLIN, deadline, stop,
                      [&] { return ::recv(fd, into.data(), into.size(), MSG_DONTWAIT); });
}

IoResult sendSome(int fd, ByteSpan bytes, Deadline deadline, const StopSignal* stop) {
  if (bytes.empty()) return {};
  return transferSome(fd, POLLOUT, deadline, stop, [&] {
    return ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  });
}

IoStatus recvExact(int fd, MutableByteSpan into, Deadline deadline, const StopSignal* stop) {
  while (!into.empty()) {
    const IoResult result = recvSome(fd, into, deadline, stop);
    if (result.status != IoStatus::Ok) return result.status;
    into = into.subspan(result.count);
  }
  return IoStatus::Ok;
}

IoStatus sendAll(int fd, ByteSpan bytes, Deadline deadline, const StopSignal* stop) {
  while (!bytes.empty()) {
    const IoResult result = sendSome(fd, bytes, deadline, stop);
    if (result.status != IoStatus::Ok) return result.status;
    bytes = bytes.subspan(result.count);
  }
  return IoStatus::Ok;
}

}  // namespace zerb
