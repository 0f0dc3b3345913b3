#include "support/rdp_client.h"

#include "desktop/connection_flags.h"
#include "desktop/error_log.h"
#include "desktop/input_ring.h"
#include "support/wait.h"

namespace zerb::test {

connect_settings rdpSettings(uint16_t port) {
  return {.host = "127.0.0.1:" + std::to_string(port),
          .user = "user",
          .password = "secret",
          .desktopWidth = 640,
          .desktopHeight = 480};
}

RdpClient::RdpClient(const connect_settings& settings, RdpOffer offer)
    : surface_(settings.desktopWidth, settings.desktopHeight) {
  TestConnect = settings;
  clearErrorLog();
  gKilledConnectionFlag = false;
  gConnectedFlag = true;
  thread_ = std::thread([this, offer] {
    result_ = rdp(offer);
    gConnectedFlag = false;
    ended_ = true;
  });
}

RdpClient::~RdpClient() {
  disconnect();
  thread_.join();
  gKilledConnectionFlag = false;
}

bool RdpClient::waitForPicture() {
  return waitUntil([&] { return surface_->isShown() || ended_; }) && surface_->isShown();
}

std::string RdpClient::differenceFrom(XDesktop& desktop, int tolerance) {
  std::string difference = "no picture was shown";
  const auto settled = [&] {
    const bool ended = ended_;
    if (surface_->isShown()) difference = desktop.difference(surface_->snapshot(), tolerance);
    return difference.empty() || ended;
  };
  if (waitUntil(settled) && difference.empty()) return "";
  return difference + "; error log: " + gRDP_Err_String();
}

void RdpClient::send(uint16_t type, uint16_t flags, uint16_t p1, uint16_t p2) {
  if (!waitUntil([&] { return bufferedInputs.push({type, flags, p1, p2}); })) {
    throw std::runtime_error("the session takes no input");
  }
}

void RdpClient::pressKey(uint16_t scanCode, uint16_t flags) {
  send(kInputScanCode, flags, scanCode);
  send(kInputScanCode, flags | kKeyReleased, scanCode);
}

void RdpClient::click(uint16_t x, uint16_t y, uint16_t button) {
  send(kInputMouse, kMouseMove, x, y);
  send(kInputMouse, button | kMousePressed, x, y);
  send(kInputMouse, button, x, y);
}

int RdpClient::result() {
  return waitUntil([&] { return hasEnded(); }) ? result_ : kStillRunning;
}

int RdpClient::disconnect() {
  gKilledConnectionFlag = true;
  rdp_disconnect();
  return result();
}

}  // namespace zerb::test
