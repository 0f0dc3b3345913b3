/*
 * Carries a finished login description to the application's one session screen. The work is
 * steered by global flags shared with the session code, and ending a session may take time, so the
 * new host is stored and the screen pushed from a callback that waits for that end. The remaining
 * functions bring the screen back or stop its spinner, and do nothing when there is no screen.
 */
#include "screens/connections/session_hand_over.h"

#include "agent/agent_state.h"
#include "desktop/connection_flags.h"
#include "model/current_host.h"
#include "model/settings_access.h"
#include "platform/device.h"
#include "screens/common/alerts.h"
#include "screens/common/app_delegate.h"
#include "screens/session/main_zerb_rdp_view_controller.h"
#include "screens/session/session_state.h"
#include "ui/navigation_controller.h"
#include "ui/tab_bar_controller.h"

namespace zerb {
namespace {

// Ends a session only if one is connected and not already being killed. The disconnect is marked
// as wanted before it starts, so code that it reaches finds the flag set. The browser login
// setting is turned off in either case.
void leaveCurrentComputer(MainZerbRDPViewController& screen) {
  if (gConnectedFlag && !gKilledConnectionFlag) {
    gDisconnectIsOKFlag = true;
    screen.view_disconnect();
    screen.exitView();
    gDeskAppShowing = 0;
    gServerVCResponse = 0;
  }
  ConnectionManagerHelper::setSettingsItem(QString::number(kDesktopApplication),
                                           setting::kLoginWithBrowser, false);
}

// A connection file can be opened while any other tab, or set of tabs, is in front.
void selectTabOf(const ui::NavigationController& stack) {
  // A stack without a tab bar is not in the set now in front. Switching to the home set can give
  // it one, which is why it is asked again below.
  if (stack.tabBarController() == nullptr) appDelegate().setActiveTabBar(TabBarMode::Home);
  ui::TabBarController* tabs = stack.tabBarController();
  if (tabs == nullptr) return;
  for (std::size_t index = 0; index < tabs->viewControllers().size(); ++index) {
    if (tabs->viewControllers()[index].get() == &stack) tabs->setSelectedIndex(int(index));
  }
}

void pushSessionScreen(MainZerbRDPViewController& screen) {
  ui::NavigationController* stack = appDelegate().gTopNav();
  if (stack == nullptr) return;
  stack->pushViewController(screen.shared_from_this(), !platform::isTablet());
  selectTabOf(*stack);
}

}  // namespace

void handleLoginOnMainThread(const ConnectionLoginInfo& info) {
  if (const QString objection = objectionToStart(info); !objection.isEmpty()) {
    ConnectionManagerHelper::showAlert(objection);
    return;
  }
  MainZerbRDPViewController* screen = appDelegate().userLocalViewController();
  // With no screen there is no session to end and nothing to push, so only the host is kept.
  if (screen == nullptr) return setCurrentHost(info);
  if (isAnotherComputer(info)) leaveCurrentComputer(*screen);
  screen->whenSessionHasEnded([screen, info] {
    // A session that still runs is to this very computer, and its thread reads the settings.
    if (!gConnectedFlag) setCurrentHost(info);
    pushSessionScreen(*screen);
  });
}

bool returnToSessionIfWanted() {
  MainZerbRDPViewController* screen = appDelegate().userLocalViewController();
  ui::NavigationController* stack = appDelegate().gTopNav();
  // The request is cleared only when both the screen and the stack exist. A call that comes too
  // early leaves it standing for the next.
  if (!gReturningFromMainHelpFlag || screen == nullptr || stack == nullptr) return false;
  gReturningFromMainHelpFlag = false;
  stack->presentModalViewController(screen->shared_from_this());
  return true;
}

void stopSessionSpinner() {
  if (auto* screen = appDelegate().userLocalViewController()) screen->stopSpinner();
}

}  // namespace zerb
