// The server's end of a TLS connection, for a scripted peer that decides where its records end.
// Others can stand behind `TlsFront`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/certificates.h"
#include "support/scripted_server.h"

struct ssl_st;

namespace zerb::test {

// For one thread at a time. After a failed handshake it behaves like an ended connection.
class TlsStream {
 public:
  TlsStream(Peer& peer, const Certificate& certificate);

  // Exactly `count` bytes, or none when the connection ends first. The views of these two calls
  // last until the next.
  std::string_view read(size_t count);
  // Up to and including `end`, or none.
  std::string_view readUntil(std::string_view end);
  // One record, or several full ones. False when the connection has ended.
  bool write(std::string_view bytes);

  // Runs when a read is about to wait: the moment to send what has been held back.
  std::function<void()> beforeWaiting;

 private:
  bool receiveMore();

  std::unique_ptr<ssl_st, void (*)(ssl_st*)> ssl_;
  std::string received_;
  size_t taken_ = 0;
};

}  // namespace zerb::test
