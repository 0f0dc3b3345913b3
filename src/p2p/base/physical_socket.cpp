#include "p2p/base/physical_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cerrno>

#include "base/log.h"
#include "base/text.h"

namespace zerb::p2p {
namespace {

constexpr uint16_t kEstimatedMtu = 1420;

struct NativeOption {
  int level;
  int name;
};

NativeOption TranslateOption(PhysicalSocket::Option option) {
  constexpr NativeOption kOptions[] = {{IPPROTO_IP, IP_MTU_DISCOVER},
                                       {SOL_SOCKET, SO_RCVBUF},
                                       {SOL_SOCKET, SO_SNDBUF},
                                       {IPPROTO_TCP, TCP_NODELAY}};
  return kOptions[static_cast<int>(option)];
}

// Readies `address` to be filled in by the system.
sockaddr* toFill(ResolvedAddress& address) {
  address.length = sizeof address.storage;
  return reinterpret_cast<sockaddr*>(&address.storage);
}

}  // namespace

bool IsBlockingError(int error) {
  return error == EWOULDBLOCK || error == EINPROGRESS;
}

PhysicalSocket::PhysicalSocket(PhysicalSocketServer& server, Type type)
    : server_(server), type_(type) {
  server_.Add(this);
}

PhysicalSocket::PhysicalSocket(PhysicalSocketServer& server, UniqueFd connected)
    : PhysicalSocket(server, Type::Stream) {
  socket_ = std::move(connected);
  setNonBlocking(socket_.get());
  state_ = State::Connected;
  requested_ = kEventRead | kEventWrite;
}

PhysicalSocket::~PhysicalSocket() {
  server_.Remove(this);
}

bool PhysicalSocket::check(bool succeeded) {
  if (!succeeded) error_ = errno;
  return succeeded;
}

bool PhysicalSocket::Create(int family) {
  const int type = type_ == Type::Datagram ? SOCK_DGRAM : SOCK_STREAM;
  socket_.reset(::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!check(static_cast<bool>(socket_))) return false;
  if (type_ == Type::Datagram) requested_ = kEventRead | kEventWrite;
  return true;
}

bool PhysicalSocket::Connect(const SocketAddress& address) {
  if (state_ != State::Closed) {
    error_ = EALREADY;
    return false;
  }
  if (!address.IsUnresolved()) {
    untried_ = address.ResolveIP();
    return DoConnect();
  }
  logDebug("Resolving addr in PhysicalSocket::Connect");
  resolver_ = std::make_unique<AsyncResolver>(
      server_, [address](const StopSignal& stop) { return address.ResolveIP(&stop); },
      [this](std::vector<ResolvedAddress> addresses) { OnResolveResult(std::move(addresses)); });
  state_ = State::Connecting;
  return true;
}

void PhysicalSocket::OnResolveResult(std::vector<ResolvedAddress> addresses) {
  resolver_.reset();
  untried_ = std::move(addresses);
  error_ = EHOSTUNREACH;
  if (DoConnect()) return;
  Close();
  SignalCloseEvent(error_);
}

bool PhysicalSocket::DoConnect() {
  while (!untried_.empty()) {
    const ResolvedAddress address = untried_.front();
    untried_.erase(untried_.begin());
    if (type_ == Type::Datagram) {
      if (!socket_ && !Create(address.storage.ss_family)) continue;
      if (!check(::connect(socket_.get(), address.get(), address.length) == 0)) continue;
      state_ = State::Connected;
      requested_ |= kEventRead | kEventWrite;
      return true;
    }
    UniqueFd attempt = beginConnect(address);
    if (!check(static_cast<bool>(attempt))) continue;
    socket_ = std::move(attempt);
    state_ = State::Connecting;
    requested_ = kEventRead | kEventWrite | kEventConnect;
    return true;
  }
  return false;
}

bool PhysicalSocket::Bind(const SocketAddress& address) {
  if (address.IsUnresolved()) {
    error_ = EINVAL;
    return false;
  }
  for (const ResolvedAddress& local : address.ResolveIP()) {
    if (!socket_ && !Create(local.storage.ss_family)) return false;
    if (check(::bind(socket_.get(), local.get(), local.length) == 0)) return true;
  }
  return false;
}

bool PhysicalSocket::Listen(int backlog) {
  if (!check(::listen(socket_.get(), backlog) == 0)) return false;
  state_ = State::Connecting;
  requested_ |= kEventAccept;
  return true;
}

std::unique_ptr<PhysicalSocket> PhysicalSocket::Accept() {
  requested_ |= kEventAccept;
  UniqueFd accepted(::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!check(static_cast<bool>(accepted))) return nullptr;
  return std::make_unique<PhysicalSocket>(server_, std::move(accepted));
}

void PhysicalSocket::Close() {
  resolver_.reset();
  untried_.clear();
  socket_.reset();
  state_ = State::Closed;
  requested_ = 0;
}

ssize_t PhysicalSocket::afterSend(ssize_t result) {
  if (!check(result >= 0) && IsBlockingError(error_)) requested_ |= kEventWrite;
  return result;
}

ssize_t PhysicalSocket::Send(ByteSpan bytes) {
  return afterSend(::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

ssize_t PhysicalSocket::SendTo(ByteSpan bytes, const ResolvedAddress& to) {
  return afterSend(
      ::sendto(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL, to.get(), to.length));
}

ssize_t PhysicalSocket::afterReceive(ssize_t result, const char* operation) {
  if (!check(result >= 0) && !IsBlockingError(error_))
    logDebug("%s: Error = %d", operation, error_);
  // After an error too: the next round then finds the stream closed and says so.
  if (state_ != State::Closed || type_ == Type::Datagram) requested_ |= kEventRead;
  return result;
}

ssize_t PhysicalSocket::Recv(MutableByteSpan into) {
  const ssize_t result = afterReceive(::recv(socket_.get(), into.data(), into.size(), 0), "Recv");
  if (result != 0 || into.empty() || type_ == Type::Datagram) return result;
  logDebug("EOF from socket; deferring close event");
  error_ = EWOULDBLOCK;
  return -1;
}

ssize_t PhysicalSocket::RecvFrom(MutableByteSpan into, ResolvedAddress& from) {
  return afterReceive(
      ::recvfrom(socket_.get(), into.data(), into.size(), 0, toFill(from), &from.length),
      "RecvFrom");
}

SocketAddress PhysicalSocket::GetLocalAddress() const {
  const auto address = localAddress(socket_.get());
  if (address) return SocketAddress::FromSockAddr(*address);
  logDebug("GetLocalAddress: unable to get local addr, socket=%d", socket_.get());
  return {};
}

SocketAddress PhysicalSocket::GetRemoteAddress() const {
  ResolvedAddress address;
  if (::getpeername(socket_.get(), toFill(address), &address.length) == 0)
    return SocketAddress::FromSockAddr(address);
  logDebug("GetRemoteAddress: unable to get remote addr, socket=%d", socket_.get());
  return {};
}

std::optional<uint16_t> PhysicalSocket::EstimateMTU() {
  if (!GetRemoteAddress().host.empty()) return kEstimatedMtu;
  error_ = ENOTCONN;
  return std::nullopt;
}

std::optional<int> PhysicalSocket::GetOption(Option option) {
  const NativeOption native = TranslateOption(option);
  int value = 0;
  socklen_t length = sizeof value;
  if (!check(::getsockopt(socket_.get(), native.level, native.name, &value, &length) == 0))
    return std::nullopt;
  return value;
}

bool PhysicalSocket::SetOption(Option option, int value) {
  const NativeOption native = TranslateOption(option);
  return check(::setsockopt(socket_.get(), native.level, native.name, &value, sizeof value) == 0);
}

bool PhysicalSocket::IsDescriptorClosed() const {
  if (type_ == Type::Datagram) return false;
  char byte = 0;
  const ssize_t result = ::recv(socket_.get(), &byte, 1, MSG_PEEK);
  if (result >= 0) return result == 0;
  if (!IsBlockingError(errno) && errno != EINTR) return true;
  logDebug("Assuming benign blocking error: %s", errorText(errno).c_str());
  return false;
}

void PhysicalSocket::OnEvent(uint32_t events, int error) {
  if (events & kEventClose) {
    if ((requested_ & kEventConnect) && DoConnect()) return;
    state_ = State::Closed;
    requested_ = 0;
    error_ = error;
    SignalCloseEvent(error);
    return;
  }
  requested_ &= ~events;
  if (events & kEventConnect) {
    state_ = State::Connected;
    SignalConnectEvent();
  }
  if (socket_ && (events & (kEventRead | kEventAccept))) SignalReadEvent();
  if (socket_ && (events & kEventWrite)) SignalWriteEvent();
}

}  // namespace zerb::p2p
