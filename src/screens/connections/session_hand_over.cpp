#include "screens/connections/session_hand_over.h"

#include "agent/agent_state.h"
#include "desktop/connection_flags.h"
#include "model/current_host.h"
#include "model/settings_access.h"
#include "platform/device.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/app_delegate.h"
#include "ui/navigation_controller.h"
#include "ui/tab_bar_controller.h"

namespace zerb {
namespace {

// The key of the message that refuses it; null when it can be used.
const char* objectionTo(const ConnectionLoginInfo& info) {
  if (info.host.isEmpty()) return "NO_HOST_NAME_FOUND_ERROR";
  if (info.host.contains(':')) return "Error_MSG_Column_Found_In_URL";
  return isValidPort(info.port) ? nullptr : "INVALID_PORT";
}

}  // namespace

void handleLoginOnMainThread(const ConnectionLoginInfo& info) {
  if (const char* objection = objectionTo(info)) {
    ConnectionManagerHelper::showAlert(localized(objection));
    return;
  }
  setCurrentHost(info);
}

bool returnToSessionIfWanted() {
  return false;
}

void stopSessionSpinner() {}

}  // namespace zerb
