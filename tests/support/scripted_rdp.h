// The server's side of an unencrypted RDP connection, played from the example messages of the
// public protocol documents, for what no real server here can be made to do.
#pragma once

#include <string>
#include <vector>

#include "base/bytes.h"
#include "support/scripted_server.h"

namespace zerb::test {

// A message of tests/rdp/data/messages.txt. Throws for an unknown name.
Bytes rdpExample(const std::string& name);

// Throws unless `text` is hexadecimal digits and white space.
Bytes hexBytes(std::string_view text);

// Cuts a recorded stream into its whole slow-path and fast-path frames.
std::vector<ByteSpan> rdpFrames(ByteSpan stream);

// A frame of one update. `header` is the update's code and its place among fragments.
Bytes fastPathFrame(uint8_t header, ByteSpan update);

class ScriptedRdp {
 public:
  static constexpr uint16_t kIoChannel = 1003;
  // The client's first static channel; the example has ids for three.
  static constexpr uint16_t kFirstChannel = 1004;

  explicit ScriptedRdp(Peer& peer) : peer_(peer) {}

  // The next frame; empty when the connection has ended.
  Bytes readFrame();
  // What the next slow-path frame carries behind its MCS header.
  Bytes readPacket();

  void write(ByteSpan bytes) { peer_.write(asText(bytes)); }
  void sendPacket(ByteSpan packet, uint16_t channel = kIoChannel);
  void sendShareData(uint8_t type, ByteSpan body);
  void sendFastPath(uint8_t header, ByteSpan update) { write(fastPathFrame(header, update)); }

  // Each step reads what the client sends in it, and answers. They come in this order.
  void negotiate();
  void exchangeSettings();
  // Returns the channels that the client joined before it sent its client information.
  std::vector<uint16_t> joinChannels();
  void license();
  // At 24 bits a pixel. It ends with the lock-key event by which the client starts its input.
  void activate(uint16_t width = 640, uint16_t height = 480);

  void runAllSteps();

 private:
  Peer& peer_;
};

}  // namespace zerb::test
