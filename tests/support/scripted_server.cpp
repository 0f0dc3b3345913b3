/*
 * Gives tests blocking loopback TCP. A `Peer` appends what arrives to `received_`, and its reads
 * loop over `receiveMore` until they can cut their answer off the front with `take`.
 * `ScriptedServer` accepts on one thread and runs the script of each connection on another; these
 * threads share the lists of peers and threads under `mutex_`. `TcpTap` is such a server whose
 * script dials the target and copies bytes both ways, recording them under a mutex of its own.
 */
#include "support/scripted_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/ports.h"

namespace zerb::test {
namespace {

sockaddr_in loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Accepted sockets inherit the option from their listener.
int undelayedSocket() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // Without this, Nagle's algorithm may hold back a small write until the previous one is
  // acknowledged.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

int dial(uint16_t port) {
  const int fd = undelayedSocket();
  const sockaddr_in address = loopback(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

}  // namespace

Peer Peer::connectTo(uint16_t port) {
  const int fd = dial(port);
  if (fd < 0) throw std::runtime_error("nothing listens on port " + std::to_string(port));
  // `Peer` can be neither copied nor moved; this works because the returned object is built
  // directly in the caller's place.
  return Peer(fd);
}

Peer::~Peer() {
  close(fd_);
}

bool Peer::receiveMore() {
  char buffer[65536];
  ssize_t count = 0;
  do {
    count = recv(fd_, buffer, sizeof buffer, 0);
  } while (count < 0 && errno == EINTR);
  // A count of 0 is an orderly end and a negative one an error such as a reset; callers see both
  // as the end.
  if (count > 0) received_.append(buffer, static_cast<size_t>(count));
  return count > 0;
}

std::string Peer::take(size_t count) {
  // Both `substr` and `erase` stop at the end of the string, so a count beyond what is held takes
  // everything.
  std::string bytes = received_.substr(0, count);
  received_.erase(0, count);
  return bytes;
}

std::string Peer::read(size_t count) {
  while (received_.size() < count && receiveMore()) {
  }
  return take(count);
}

std::string Peer::readSome() {
  if (received_.empty()) receiveMore();
  return take(received_.size());
}

std::string Peer::readUntil(std::string_view end) {
  // Each search covers the whole buffer again, so an `end` that arrives split over two receives is
  // still found.
  while (received_.find(end) == std::string::npos) {
    if (!receiveMore()) return {};
  }
  return take(received_.find(end) + end.size());
}

std::string Peer::readToEnd() {
  // No string reaches this size, so the loop in `read` runs until the connection ends.
  return read(std::string::npos);
}

bool Peer::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // The flag turns a write to a closed connection into an error instead of a fatal SIGPIPE.
    // `send` may accept just part of the bytes, hence the loop.
    const ssize_t count = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

void Peer::hangUp() {
  // The descriptor stays open until the destructor, so its number cannot be reused while another
  // thread is blocked on it.
  shutdown(fd_, SHUT_RDWR);
}

ScriptedServer::ScriptedServer(Script script)
    : script_(std::move(script)), port_(freePort()), listener_(undelayedSocket()) {
  const sockaddr_in address = loopback(port_);
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, SOMAXCONN) != 0) {
    // A constructor that throws gets no destructor call, so the listener must be closed here.
    close(listener_);
    throw std::runtime_error("cannot listen on port " + std::to_string(port_));
  }
  // The thread comes last because it uses the listener, the lists and the script at once.
  acceptor_ = std::thread(&ScriptedServer::acceptLoop, this);
}

ScriptedServer::~ScriptedServer() {
  // The order matters. The shutdown makes the blocked `accept4` fail, and after the join no peer
  // or thread can be added. Hanging up then unblocks scripts that wait on their peer. The last
  // joins hold no lock, since each script thread needs `mutex_` to finish.
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  hangUpAll();
  for (std::thread& thread : threads_) thread.join();
}

void ScriptedServer::hangUpAll() {
  const std::lock_guard lock(mutex_);
  for (Peer& peer : peers_) peer.hangUp();
}

void ScriptedServer::acceptLoop() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
    if (fd < 0) return;
    const std::lock_guard lock(mutex_);
    // List iterators survive the insertion and removal of other elements, so the thread can keep
    // this one for its own peer.
    const auto peer = peers_.emplace(peers_.end(), fd);
    ++openConnections_;
    ++connectionCount_;
    threads_.emplace_back([this, peer] {
      script_(*peer);
      const std::lock_guard erasing(mutex_);
      // A shutdown ends the connection even while a freshly forked child holds a copy of the
      // descriptor; closing alone would not.
      peer->hangUp();
      peers_.erase(peer);
      --openConnections_;
    });
  }
}

// `server_` is declared last, so it is built after and destroyed before the state that `relay`
// uses; its destructor joins the relaying threads.
TcpTap::TcpTap(uint16_t targetPort)
    : targetPort_(targetPort), server_([this](Peer& client) { relay(client); }) {}

std::string TcpTap::fromClient() const {
  const std::lock_guard lock(mutex_);
  return fromClient_;
}

std::string TcpTap::fromServer() const {
  const std::lock_guard lock(mutex_);
  return fromServer_;
}

void TcpTap::stallServerAfter(size_t count) {
  const std::lock_guard lock(mutex_);
  // The limit is a total since the start. With 100 bytes recorded and a `count` of 20 it is 120: a
  // next chunk of 50 is cut to 20, and later ones to nothing.
  serverLimit_ = fromServer_.size() + count;
}

void TcpTap::relay(Peer& client) {
  const int fd = dial(targetPort_);
  if (fd < 0) return;
  Peer server(fd);
  std::thread downstream([&] {
    for (std::string bytes; !(bytes = server.readSome()).empty();) {
      if (damageNext_.exchange(false)) bytes.back() ^= 1;
      {
        const std::lock_guard lock(mutex_);
        bytes = bytes.substr(0, serverLimit_ - fromServer_.size());
        fromServer_ += bytes;
      }
      // Writing an empty string succeeds, so a stalled tap keeps draining the server and leaves
      // the client connected.
      if (!client.write(bytes)) break;
    }
    client.hangUp();
  });
  for (std::string bytes; !(bytes = client.readSome()).empty();) {
    {
      const std::lock_guard lock(mutex_);
      fromClient_ += bytes;
    }
    if (!server.write(bytes)) break;
  }
  // Each direction hangs up the other side when it ends, which wakes the opposite loop. The join
  // must come before `server` goes out of scope, as the thread uses it by reference.
  server.hangUp();
  downstream.join();
}

}  // namespace zerb::test
