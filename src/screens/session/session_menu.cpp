/*
 * Builds the session's action sheets and carries out what is picked on them. entries() works out
 * the commands for the moment from shared state such as gServerVCResponse, isGHostVnc and
 * gIsLogoffAllowed; createActionSheet1() turns them into buttons and runs the chosen entry's
 * action. The agent's lists and the file browser pass checkAgentVersion() before they open. Both
 * sheets share sheet_, so opening one first dismisses the other.
 */
#include "screens/session/session_menu.h"

#include "agent/agent_requests.h"
#include "agent/agent_state.h"
#include "model/counters.h"
#include "model/current_host.h"
#include "model/raw_file_downloader.h"
#include "platform/device.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/app_delegate.h"
#include "screens/session/main_zerb_rdp_view_controller.h"
#include "screens/session/remote_view.h"
#include "screens/session/session_chrome.h"
#include "screens/session/session_hooks.h"
#include "ui/navigation_controller.h"

namespace zerb {

// The order here is the order of the buttons, and a click finds its entry by that position. For a
// desktop session that is not VNC, with logoff allowed and no external screen, the list is
// Thin-Browser, files, log out, help, disconnect: indexes 0 to 4.
std::vector<SessionMenu::Entry> SessionMenu::entries() {
  std::vector<Entry> list;
  const auto add = [&](const char* titleKey, ui::Action action) {
    list.push_back({localized(titleKey), std::move(action)});
  };
  if (gServerVCResponse == kBrowserApplication) {
    list.push_back({"Desktop", [this] { screen_.switchApplication(kDesktopApplication); }});
    add("BOOKMARKS_TITLE", [this] { showAgentList(TableType::Bookmarks, "bookmarks"); });
    add("HISTORY_TITLE", [this] { showAgentList(TableType::History, "history"); });
  } else {
    // A VNC server carries no channel for the agent.
    if (!isGHostVnc || gSessionHooks.isVCZerbbConnected()) {
      list.push_back({"Thin-Browser", [this] { screen_.switchApplication(kBrowserApplication); }});
      add("FILE_BROWSER_TEXT", [this] { showFileBrowser(); });
    }
    if (gIsLogoffAllowed) {
      add("LOG_OUT_TEXT", [this] { screen_.showLogOutAlert(); });
    } else {
      add("DESKTOP_SNAPSHOT_TEXT", [this] { cameraButtonHit(); });
    }
  }
  if (screen_.externalScreenIsAvailable()) {
    // Fixed when the menu is built, so the tap does what its label said even if the external
    // screen's state changes meanwhile.
    const bool on = !screen_.externalScreenIsActive();
    add(on ? "ACTION_SHEET_EXTERNAL_MONITOR_ON" : "ACTION_SHEET_EXTERNAL_MONITOR_OFF",
        [this, on] { setMirroring(on); });
  }
  add("ACTION_SHEET_HELP_BUTTON_LABEL", [this] { showHelp(); });
  add("ACTION_SHEET_DISCONNECT_BUTTON_LABEL", [this] { disconnectOrAsk(); });
  // Applies to whatever was added last, so the disconnect entry has to stay directly above.
  list.back().destructive = true;
  return list;
}

void SessionMenu::createActionSheet1() {
  dismissAllActionSheets();
  sheet_ = new ui::ActionSheet({}, {}, this);
  const std::vector<Entry> list = entries();
  for (const Entry& entry : list) {
    const int index = sheet_->addButton(entry.title);
    if (entry.destructive) sheet_->setDestructiveButtonIndex(index);
  }
  if (!platform::isTablet()) sheet_->addCancelButton(localized("LABEL_FOR_CANCEL"));
  // The handler keeps its own copy of the list, so an index still means the button that was shown,
  // even if the state behind entries() has changed since. An index beyond the list runs nothing.
  sheet_->onClicked([this, list](int index) {
    // The file browser, the version check and the snapshot use gRV() without a test and rely on
    // this one. With the view gone, a click on any button leaves the screen.
    if (!screen_.gRV()) return screen_.exitView();
    if (index < std::ssize(list)) list[index].action();
  });
  connect(sheet_, &ui::ActionSheet::dismissed, &screen_.chrome(), &SessionChrome::captureKeyboard);
  sheet_->showFromBarButtonItem(screen_.chrome().toolbars().gearButton());
}

void SessionMenu::createActionSheet2() {
  dismissAllActionSheets();
  sheet_ = new ui::ActionSheet("Mouse Op", {"Right Click", "Left Click", "Mouse Over"}, this);
  sheet_->addCancelButton(localized("LABEL_FOR_CANCEL"));
  sheet_->onClicked([this](int index) {
    SessionToolbars& toolbars = screen_.chrome().toolbars();
    // Right Click toggles, so picking it while it holds goes back to Normal; index 2 sets Hover
    // and index 1 sets Normal outright.
    if (index == 0) return toolbars.toggleClickMode(ClickMode::RightClickOnce);
    toolbars.setClickMode(index == 2 ? ClickMode::Hover : ClickMode::Normal);
  });
  sheet_->show();
}

void SessionMenu::dismissAllActionSheets() {
  // The QPointer turns null once the sheet is destroyed, so a sheet that has already gone is
  // skipped.
  if (sheet_) sheet_->dismiss();
}

void SessionMenu::popUpJSONTable() {
  // Set before leaving, so that code run by exitView() already finds it true.
  gReturningFromMainHelpFlag = true;
  screen_.exitView();
}

void SessionMenu::showAgentList(TableType type, const QString& counter) {
  // Counts the request even when the version check then refuses it; the file browser counts a
  // launch only after its checks.
  Counters::increment("application.stats." + counter);
  if (!checkAgentVersion()) return;
  auto list = std::make_shared<jsonTableViewController>(type);
  list->setTitle(localized(type == TableType::Bookmarks ? "BOOKMARKS_TITLE" : "HISTORY_TITLE"));
  list->setDelegate(this);
  screen_.presentModalViewController(std::make_shared<ui::NavigationController>(list));
}

void SessionMenu::handleDoDismiss() {
  screen_.dismissModalViewController();
}

void SessionMenu::showFileBrowser() {
  // Both flags are cleared before VC_getTSPolicy() is called, so that values from an earlier
  // opening are not still standing.
  isGHostSupportPrint = false;
  isGHostSupportDownload = false;
  VC_getTSPolicy();
  if (!screen_.gRV()->zerbServerAgentDetected()) {
    Counters::increment("application.stats.filebrowser.noagent");
    return screen_.explainMissingAgent();
  }
  if (!checkAgentVersion()) return;
  Counters::increment("application.stats.filebrowser.launch");
  appDelegate().setActiveTabBar(TabBarMode::SessionFiles);
}

bool SessionMenu::checkAgentVersion() {
  // On false the user has already been told, so callers just return.
  if (!screen_.gRV()->mustUpgradeAgent()) return true;
  ConnectionManagerHelper::showAlert(localized("MUST_UPGRADE_DESKTOP_AGENT", {"Tessaravund"}));
  return false;
}

// The question belongs to the session's view, and goes with it.
void SessionMenu::cameraButtonHit() {
  RemoteView* view = screen_.gRV();
  auto* question = new ui::ActionSheet(localized("ACTION_SHEET_TITLE_FOR_SNAPSHOT"),
                                       {localized("LABEL_FOR_OK")}, view);
  question->addCancelButton(localized("LABEL_FOR_CANCEL"));
  question->setDestructiveButtonIndex(0);
  // The bare pointer holds because the question is a child of the view and cannot outlive it. The
  // picture is taken when OK is pressed, not when the question appears.
  question->onClicked([view](int index) {
    if (index == 0) ConnectionManagerHelper::saveCGContextToPhotoAlbum(view->snapshot());
  });
  question->show();
}

void SessionMenu::setMirroring(bool on) {
  Counters::increment(on ? "application.stats.extmonitor.on" : "application.stats.extmonitor.off");
  screen_.setExternalScreenIsActive(on);
}

void SessionMenu::showHelp() {
  // The hook has no default, and calling an empty std::function throws; until it is set, Help does
  // nothing.
  if (!gSessionHooks.makeHelpTable) return;
  if (platform::isTablet()) {
    auto sheet = std::make_shared<ui::NavigationController>(
        gSessionHooks.makeHelpTable([this] { handleDoDismiss(); }));
    sheet->setModalPresentationStyle(ui::ModalStyle::PageSheet);
    screen_.presentModalViewController(sheet);
  } else if (ui::NavigationController* stack = screen_.navigationController()) {
    // The pushed table gets an empty `done`, unlike the modal one, so the navigation bar is
    // brought back for it.
    stack->setNavigationBarHidden(false);
    stack->pushViewController(gSessionHooks.makeHelpTable({}));
  }
}

void SessionMenu::disconnectOrAsk() {
  if (VCRawFileDownloader::sharedInstance().downloadCount() > 0)
    return screen_.showDisconnectAlert();
  screen_.doDisconnect();
}

}  // namespace zerb
