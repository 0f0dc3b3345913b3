// Our own RDP client, run without any view, for tests against a server.
//
//   TrustedAuthority trusted;
//   RdpServer server;
//   server.desktop().paint(desktopPicture(640, 480));
//   RdpClient client(rdpSettings(server.port()));
//   EXPECT_EQ(client.differenceFrom(server.desktop()), "");
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "desktop/connect_settings.h"
#include "desktop/drawing_bridge.h"
#include "rdp/rdp.h"
#include "support/x_desktop.h"

namespace zerb::test {

// For 127.0.0.1 at that port, 640 x 480, as "user" with the password "secret".
connect_settings rdpSettings(uint16_t port);

// Starts a session at once on a thread of its own, with an empty error log, and disconnects at the
// end of its life. Only one may exist at a time. Set the credential prompt's handler beforehand.
class RdpClient {
 public:
  explicit RdpClient(const connect_settings& settings, RdpOffer offer = {});
  ~RdpClient();

  Surface& surface() { return *surface_; }

  // False when the session ends or patience runs out first.
  [[nodiscard]] bool waitForPicture();

  // Waits for the surface to show what is on `desktop`. Empty once it does; otherwise it says how
  // they differ, and what the error log holds.
  std::string differenceFrom(XDesktop& desktop, int tolerance = 0);

  // These queue input as the view does, waiting for room in the ring.
  void send(uint16_t type, uint16_t flags, uint16_t p1, uint16_t p2 = 0);
  void pressKey(uint16_t scanCode, uint16_t flags = 0);
  void click(uint16_t x, uint16_t y, uint16_t button = 0x1000);

  bool hasEnded() const { return ended_; }
  // Waits for the session to end by itself and returns rdp()'s result, or kStillRunning.
  static constexpr int kStillRunning = 99;
  int result();
  // Ends the session as the user would, and returns the same.
  int disconnect();

 private:
  ScopedSurface surface_;
  int result_ = kStillRunning;
  std::atomic<bool> ended_ = false;
  std::thread thread_;
};

}  // namespace zerb::test
