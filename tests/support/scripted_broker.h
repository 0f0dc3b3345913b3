// A desktop broker and its tunnel server, scripted because no real one can run here. They share no
// code with the client, and stand behind a real TLS server.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "support/nginx.h"
#include "support/scripted_server.h"

namespace zerb::test {

// The server's end of a tunnel, after the HTTP heads. One thread may read while others send.
class TunnelPeer {
 public:
  static constexpr char kAnswerHead[] = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Names carry their type ("chanID=I"). Texts are given and returned plain, not in Base64.
  using Properties = std::map<std::string, std::string>;

  struct Frame {
    std::string name;  // of a message; "D" for data, "A" for an acknowledgement
    Properties properties;
    unsigned channel = 0;
    std::string data;
    std::string wire;  // the frame as it came
  };

  explicit TunnelPeer(Peer& peer) : peer_(peer) {}

  // The client's next frame; nothing when the connection ends.
  std::optional<Frame> next();
  // The same, passing over acknowledgements; a nameless frame at the end.
  Frame nextMessage();

  void send(const std::string& name, const Properties& properties = {});
  bool sendData(unsigned channel, std::string_view data);
  bool sendChunk(std::string_view frame);

  // Takes the client from "init" to "authenticated", and returns the id that it gave.
  std::string authenticate(int lostContactMs = 30000);
  // Has the client listen for "RDP", and returns the port that it answers with.
  int requestListener(int clientPort = -1, int maxConnections = 0);

 private:
  Peer& peer_;
  std::recursive_mutex mutex_;
  unsigned sequence_ = 0;
};

// A step is named as its request: "get-configuration", "get-desktops" and so on, the screen for
// an authentication ("disclaimer", "windows-password", ...), or "tunnel".
struct BrokerOptions {
  std::string password = "secret";
  bool disclaimer = false;
  // Each is asked for unless it is empty.
  std::string passcode = {};
  std::string nextToken = {};
  // The loopback port of the desktop "Office & Mail".
  uint16_t desktopPort = 1;
  bool bypassTunnel = false;
  // Replies that take the place of the usual ones.
  std::map<std::string, std::string> replies = {};
  // The step that never gets an answer.
  std::string stallAt = {};
};

// Offers the domains "CORP" and "LAB;2" and the desktops "Office & Mail" and "Build". It refuses a
// request without its session cookie.
class ScriptedBroker {
 public:
  struct Request {
    std::string step;
    std::string head;
    std::string body;
  };

  explicit ScriptedBroker(BrokerOptions options = {});

  // The TLS port, with a certificate from `testAuthority()`, and the plain one behind it.
  uint16_t port() const { return front_.port(); }
  uint16_t plainPort() const { return server_.port(); }
  const Certificate& certificate() const { return front_.certificate(); }

  std::vector<Request> requests() const;
  std::vector<std::string> steps() const;
  // The names of the client's tunnel messages once the tunnel is ready.
  std::vector<std::string> tunnelMessages() const;
  int connectionCount() const { return server_.connectionCount(); }
  int openConnections() const { return server_.openConnections(); }

 private:
  void serve(Peer& client);
  std::string answer(const Request& request) const;
  std::string authenticate(const Request& request) const;
  void runTunnel(Peer& client);

  const BrokerOptions options_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::vector<std::string> tunnelMessages_;
  std::atomic<int> tlsPort_ = 0;
  std::atomic<int> listenerPort_ = 0;
  ScriptedServer server_;
  TlsFront front_;
};

}  // namespace zerb::test
