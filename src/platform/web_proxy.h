// Keeps requests to this program's own loopback listeners away from the user's web proxy. The media
// back end takes that proxy from the environment, in two ways, and would send even those there.
#pragma once

#include <QByteArray>

namespace zerb::platform {

// Adds 127.0.0.1 to the addresses that need no proxy. Call it before any thread is started.
void exemptLoopbackFromWebProxy();

// Blanks "http_proxy" while it exists, for code that reads that variable and ignores exemptions.
// The value changes in place, which is safe beside other threads' reads.
class WebProxySuspension {
 public:
  WebProxySuspension();
  ~WebProxySuspension();
  WebProxySuspension(const WebProxySuspension&) = delete;
  WebProxySuspension& operator=(const WebProxySuspension&) = delete;

 private:
  QByteArray proxy_;
};

}  // namespace zerb::platform
