// Plain blocking TCP for peers that a test scripts itself. It shares no code with the program's own
// sockets. Bytes are held in std::string.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zerb::test {

// One end of a connection. One thread may read while another writes.
class Peer {
 public:
  // Takes over a connected descriptor.
  explicit Peer(int fd) : fd_(fd) {}
  // Connects to 127.0.0.1. Throws std::runtime_error when refused.
  static Peer connectTo(uint16_t port);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  int fd() const { return fd_; }
  // Exactly `count` bytes, or fewer when the connection ends.
  std::string read(size_t count);
  // Whatever arrives next; empty when the connection ends.
  std::string readSome();
  // Up to and including `end`; empty when the connection ends first.
  std::string readUntil(std::string_view end);
  // Everything until the connection ends.
  std::string readToEnd();
  // False when the connection has ended.
  bool write(std::string_view bytes);
  // Ends the connection both ways and wakes a blocked reader or writer. Any thread may call it.
  void hangUp();

 private:
  bool receiveMore();
  std::string take(size_t count);

  int fd_;
  std::string received_;
};

// Listens on a free loopback port and runs `script` for each connection, on a thread of its own.
// The connection ends when the script returns. The destructor hangs up and joins.
class ScriptedServer {
 public:
  using Script = std::function<void(Peer&)>;
  explicit ScriptedServer(Script script);
  ~ScriptedServer();

  // A script that accepts and then never says anything.
  static void staySilent(Peer& peer) { peer.readToEnd(); }

  uint16_t port() const { return port_; }
  int connectionCount() const { return connectionCount_; }
  // The connections whose script has not returned yet.
  int openConnections() const { return openConnections_; }
  // Ends every open connection; the server goes on listening.
  void hangUpAll();

 private:
  void acceptLoop();

  Script script_;
  uint16_t port_;
  int listener_;
  std::atomic<int> connectionCount_ = 0;
  std::atomic<int> openConnections_ = 0;
  std::mutex mutex_;
  std::list<Peer> peers_;
  std::list<std::thread> threads_;
  std::thread acceptor_;
};

// Stands between a client and a server on `targetPort`, to count connections, record what passes
// and cut it off.
class TcpTap {
 public:
  explicit TcpTap(uint16_t targetPort);

  uint16_t port() const { return server_.port(); }
  int connectionCount() const { return server_.connectionCount(); }
  int openConnections() const { return server_.openConnections(); }
  std::string fromClient() const;
  std::string fromServer() const;
  void hangUpAll() { server_.hangUpAll(); }
  // Passes `count` more bytes from the server and swallows the rest, as a stalled server would.
  void stallServerAfter(size_t count);
  // Flips a bit in the last byte of what the server sends next.
  void damageNextFromServer() { damageNext_ = true; }

 private:
  void relay(Peer& client);

  uint16_t targetPort_;
  mutable std::mutex mutex_;
  std::string fromClient_;
  std::string fromServer_;
  size_t serverLimit_ = std::string::npos;
  std::atomic<bool> damageNext_ = false;
  ScriptedServer server_;
};

}  // namespace zerb::test
