// The protocol thread of the running session, RDP or VNC, and the connection flags around it. It
// outlives the session's view, so that ending a session never has to wait. Main thread only.
#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <memory>

#include "base/thread.h"
#include "platform/main_thread.h"

namespace zerb {

class ProtocolSession {
 public:
  // Both are called on the main thread.
  struct Observer {
    std::function<void(bool previousAttemptFailed)> needsCredentials;
    // The thread is gone and the flags are clear. `killed`: it was ended by disconnect().
    std::function<void(bool killed)> ended;
  };

  explicit ProtocolSession(Observer observer) : observer_(std::move(observer)) {}
  ~ProtocolSession();

  // Connects to the current host. No session may be running.
  void startRDPThread(QSize desktopSize);
  // Tells a running session to end, whatever it is waiting for.
  void disconnect();
  // Also waits for the thread. The observer is not told.
  void disconnectAndWait();

 private:
  bool finish();

  Observer observer_;
  bool vnc_ = false;
  std::unique_ptr<platform::MainThreadLine> line_;
  std::unique_ptr<Thread> thread_;
};

// Tells the user why the last session ended by itself.
QString sessionEndText(bool stillConnecting);

}  // namespace zerb
