// The VNC client on a thread of its own, drawing on a plain surface.
#pragma once

#include <atomic>
#include <thread>

#include "desktop/connect_settings.h"
#include "desktop/drawing_bridge.h"
#include "desktop/error_log.h"
#include "support/wait.h"
#include "vnc/vnc.h"

namespace zerb::test {

class RunningClient {
 public:
  explicit RunningClient(uint16_t port, const std::string& password = {}) {
    clearErrorLog();
    g_vncPassword = password;
    thread_ = std::thread([this, suffix = ":" + std::to_string(port)] {
      vnc("localhost" + suffix + suffix);
      ended_ = true;
    });
  }

  ~RunningClient() {
    std::ignore = waitUntil([this] {
      vnc_disconnect();
      return ended_.load();
    });
    thread_.join();
  }

  Surface& surface() const { return *surface_; }
  bool showsDesktop() const {
    return waitUntil([this] { return surface_->isShown(); });
  }
  bool ends() const {
    return waitUntil([this] { return ended_.load(); });
  }

 private:
  ScopedSurface surface_{1, 1};
  std::atomic<bool> ended_ = false;
  std::thread thread_;
};

}  // namespace zerb::test
