// The share: what travels on the I/O channel once the client is licensed. It is activated by the
// capability exchange, carries screen updates and input, and may be deactivated and activated
// again at another size (MS-RDPBCGR 2.2.1.13 to 2.2.1.22, 2.2.3 and 2.2.8).
#pragma once

#include "rdp/capabilities.h"
#include "rdp/fast_path.h"
#include "rdp/input.h"
#include "rdp/session.h"

namespace zerb::rdpcore {

// The functions that receive return false, with a message in the error log, when the session cannot
// go on. A failed send shows at the next receive.
class Share {
 public:
  explicit Share(rdp_session& session) : session_(session) {}

  // Whether `packet` begins with a message of the share rather than with a security header.
  static bool isShareMessage(ByteReader packet);

  // A decrypted packet of the I/O channel, which may hold several messages.
  [[nodiscard]] bool receiveSlowPath(ByteReader packet);
  // The decrypted contents of a fast-path frame.
  [[nodiscard]] bool receiveFastPath(ByteReader updates) { return fastPath_.receive(updates); }

  // Whether the server takes input now.
  bool isActive() const { return active_; }
  bool hasBeenActive() const { return hasBeenActive_; }
  // Whether the server has said why it ends the session. Its words are in the error log.
  bool hasGivenReason() const { return hasGivenReason_; }

  // Takes events as they come from the input ring, and changes them.
  void sendInput(std::vector<buffered_input>& events);
  // Asks for the whole screen again, if the server can do that.
  void requestRefresh();

 private:
  enum class DataType : uint8_t;

  bool receiveMessage(uint8_t type, ByteReader in);
  bool receiveDemandActive(ByteReader in);
  bool receiveData(ByteReader in);
  bool receiveUpdate(ByteReader in);
  void receiveErrorInfo(uint32_t code);
  void becomeActive();

  void sendFinalization();
  void sendEvents(std::span<const buffered_input> events);
  // Both send the session's send stream.
  void sendData(DataType type);
  void sendMessage(uint8_t type);

  rdp_session& session_;
  ServerCapabilities server_;
  gdi::ScreenUpdates screen_;
  FastPathUpdates fastPath_{session_.bulk, screen_};
  InputTranslator input_;
  bool active_ = false;
  bool hasBeenActive_ = false;
  bool hasGivenReason_ = false;
};

}  // namespace zerb::rdpcore
