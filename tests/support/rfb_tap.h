// What a VNC client sends on the keyboard and the pointer, read on the wire. A desktop cannot show
// it all: an X server drops the release of a key that is up. The tap stands between the client and
// a server that speaks RFB 3.3, passes everything through both ways, and reads the client's side
// by itself, sharing no code with the program's.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "support/scripted_server.h"

namespace zerb::test {

// A KeyEvent or a PointerEvent.
struct RfbInput {
  enum class Kind { Key, Pointer };
  Kind kind;
  uint32_t keysym = 0;
  bool down = false;
  uint8_t buttons = 0;  // the mask of a PointerEvent
};

// "+0x3c" for a key that goes down, "-0xffe1" for one let go, "b1" for a pointer event with the
// left button, "b0" with none; a pointer event that only moves with the same buttons is left out.
std::string describe(std::span<const RfbInput> input);

// What is wrong with the keys and buttons: each release of a keysym that is not down, and what is
// still down at the end. A key may go down again while down, as a repeating key does. Empty when
// nothing is wrong.
std::string inputFaults(std::span<const RfbInput> input);

class RfbTap {
 public:
  // Relays each connection to the server on `serverPort`.
  explicit RfbTap(uint16_t serverPort);

  uint16_t port() const { return server_.port(); }
  // Every connection's, in the order in which the client sent it.
  std::vector<RfbInput> input() const;
  // Empty while every client has sent only what the tap could read: "type 9 after 120 bytes".
  std::string unreadable() const;

 private:
  struct Stream;
  void relay(Peer& client);
  void read(Stream& stream);

  uint16_t serverPort_;
  mutable std::mutex mutex_;
  std::vector<RfbInput> input_;
  std::string unreadable_;
  ScriptedServer server_;
};

}  // namespace zerb::test
