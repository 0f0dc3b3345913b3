#include "support/app/app_test.h"

#include "desktop/connection_flags.h"
#include "model/application_defaults.h"
#include "model/connection_store.h"
#include "model/settings_access.h"
#include "platform/strings.h"
#include "screens/session/main_zerb_rdp_view_controller.h"
#include "screens/session/remote_view.h"
#include "support/x_desktop.h"

namespace zerb::test {

using namespace ConnectionManagerHelper;

UserConnectionEntry localComputer(ConnectionKind kind, const QString& name, int port,
                                  const QString& password) {
  UserConnectionEntry entry = UserConnectionEntry::makeNew(kind);
  entry.assignNewGuid();
  entry.set(entry_key::kNickname, name);
  entry.set(entry_key::kHost, "127.0.0.1");
  entry.set(entry_key::kPort, QString::number(port));
  entry.set(entry_key::kUsername, "user");
  entry.set(entry_key::kPassword, password);
  entry.setResolution({640, 480});
  return entry;
}

void settleProfile(const std::vector<UserConnectionEntry>& computers) {
  initializeDefaults();
  checkVersion();
  setSettingsBool(false, setting::kShowInfoPage);
  setSettingsBool(true, setting::kStatsRequestSeen);
  ConnectionList list;
  for (const UserConnectionEntry& entry : computers)
    list.push_back(std::make_shared<UserConnectionEntry>(entry));
  saveManualConnectionData(list, store_key::kSavedComputers);
}

AppTest::~AppTest() {
  quit();
}

void AppTest::launch(Form form, const QString& reference) {
  quit();
  profile.restart();
  platform::setDeviceKind(form.device == Device::Phone ? platform::DeviceKind::Phone
                                                       : platform::DeviceKind::Tablet);
  app_ = std::make_unique<zBrowserAppDelegate>(reference);
  useWindow(app_->window(), form);
}

void AppTest::quit() {
  if (!app_) return;
  app_->applicationWillTerminate();
  app_.reset();
  settle();
}

void AppTest::openComputer(const QString& name) {
  tap(name);
  if (form().device == Device::Tablet) tap(localized("FILE_BROWSER_OPTION_OPEN_CONNECTION"));
}

bool AppTest::isInSession() {
  const MainZerbRDPViewController* screen = app().userLocalViewController();
  return screen->gRV() && !screen->spinnerSpinning();
}

std::string AppTest::differenceFrom(XDesktop& desktop) {
  const RemoteView* view = app().userLocalViewController()->gRV();
  if (!view) return "no session";
  const QImage image = view->snapshot().convertToFormat(QImage::Format_RGB555);
  const auto* pixels = reinterpret_cast<const uint16_t*>(image.constBits());
  return desktop.difference({pixels, static_cast<size_t>(image.sizeInBytes() / 2)});
}

void AppTest::disconnect() {
  MainZerbRDPViewController* screen = app().userLocalViewController();
  screen->doDisconnect();
  EXPECT_TRUE(spinUntil([&] { return !gConnectedFlag && !screen->gRV(); }));
}

}  // namespace zerb::test
