/*
 * Runs one RDP or VNC connection on its own thread and reports back on the main thread. Starting
 * copies the current host into the globals the protocol code works with, then launches the thread;
 * when the protocol returns, a posted call joins the thread, clears the flags and tells the
 * observer. gKilledConnectionFlag records whether the end was asked for.
 */
#include "screens/session/protocol_session.h"

#include "desktop/connect_settings.h"
#include "desktop/connection_flags.h"
#include "desktop/credential_hand_over.h"
#include "desktop/error_log.h"
#include "desktop/input_ring.h"
#include "model/current_host.h"
#include "platform/reachability.h"
#include "platform/strings.h"
#include "rdp/rdp.h"
#include "screens/session/session_hooks.h"
#include "vnc/vnc.h"

namespace zerb {
namespace {

// The most specific cause comes first: a peer's own error, then a missing network, and only then
// the general texts.
QString endReason(bool stillConnecting) {
  if (TestConnect.peerToPeer) {
    if (QString error = gSessionHooks.takePeerError(); !error.isEmpty()) return error;
  }
  if (platform::networkStatusForHost(gHostAddress) == platform::NetworkStatus::NotReachable) {
    return localized("NETWORK_NOT_REACHABLE");
  }
  if (stillConnecting) return localized("COULD_NOT_CONNECT_TO_SERVER");
  return localized(isGHostVnc ? "SESSION_DISCONNECTED_TEXT" : "RDP_SESSION_DISCONNECTED_TEXT");
}

}  // namespace

ProtocolSession::~ProtocolSession() {
  disconnectAndWait();
}

void ProtocolSession::startRDPThread(QSize desktopSize) {
  vnc_ = isGHostVnc;
  TestConnect.host = gHostAddress.toStdString() + ":" + std::to_string(gHostPortNumber);
  TestConnect.user = gHostUsername.toStdString();
  TestConnect.password = gHostPassword.toStdString();
  TestConnect.desktopWidth = desktopSize.width();
  TestConnect.desktopHeight = desktopSize.height();
  g_vncPassword = vnc_ ? TestConnect.password : std::string();

  gSessionHooks.takePeerError();  // One left by an earlier session must not be blamed on this one.
  clearErrorLog();
  bufferedInputs.clear();
  gSocketOpenFlag = false;
  gDisconnectIsOKFlag = false;
  gKilledConnectionFlag = false;
  gConnectedFlag = true;

  line_ = std::make_unique<platform::MainThreadLine>();
  const platform::MainThreadLine::Handle line = line_->handle();
  setNlaPromptHandler([this, line](bool failed) {
    line.post([this, failed] {
      // The request may have been posted just before disconnect() and arrive after it, when no
      // prompt is wanted.
      if (!gKilledConnectionFlag) observer_.needsCredentials(failed);
    });
  });
  thread_ = std::make_unique<Thread>("session", [this, line](const StopSignal&) {
    if (vnc_) {
      vnc(TestConnect.host);
    } else {
      rdp();
    }
    // Posting is the thread's last act, so the join in finish() has next to nothing to wait for.
    line.post([this] { observer_.ended(finish()); });
  });
}

void ProtocolSession::disconnect() {
  // The exchange lets only the first call through, and leaves the mark that finish() later returns
  // as `killed`.
  if (!thread_ || gKilledConnectionFlag.exchange(true)) return;
  handleCancleNlaCred();
  if (vnc_) {
    vnc_disconnect();
  } else {
    rdp_disconnect();
  }
}

void ProtocolSession::disconnectAndWait() {
  if (!thread_) return;
  // Closed first, so that the ending thread's report does not reach the observer.
  line_->close();
  disconnect();
  finish();
}

// Joins the thread and returns whether it had been told to end.
bool ProtocolSession::finish() {
  // The join comes before the clean-up, so the thread cannot add input or change flags afterwards.
  thread_.reset();
  setNlaPromptHandler(nullptr);
  bufferedInputs.clear();
  gConnectedFlag = false;
  return gKilledConnectionFlag.exchange(false);
}

QString sessionEndText(bool stillConnecting) {
  const QString reason = endReason(stillConnecting);
  const QString log = QString::fromStdString(gRDP_Err_String()).trimmed();
  return log.isEmpty() ? reason : reason + "\n\n" + log;
}

}  // namespace zerb
