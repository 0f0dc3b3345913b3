#include "screens/settings/connection_settings_table_view_controller.h"

#include "model/counters.h"
#include "model/device_queries.h"
#include "model/discovered_computers.h"
#include "model/notification_names.h"
#include "model/passcode.h"
#include "model/settings_access.h"
#include "platform/strings.h"
#include "screens/settings/account_form.h"
#include "screens/settings/google_sign_in_view_controller.h"
#include "screens/settings/passcode_lists.h"
#include "screens/settings/passcode_lock_view_controller.h"
#include "screens/settings/sound_quality_row.h"
#include "ui/alert.h"
#include "ui/navigation_controller.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;
using Kind = SettingsItem::Kind;

// A lock whose passcode is gone could never be opened, so it counts as off.
bool isPasscodeNeeded() {
  return isPasscodeEnabled() && isPasscodeSet();
}

QString getQuennetCellText(const QString& signedOutText) {
  const DiscoveredComputers& account = discoveredComputers();
  if (account.loginState() != LoginState::SignedIn) return signedOutText;
  return localized("usernameTitleDisplay") + ": " + account.google_username();
}

}  // namespace

ConnectionSettingsTableViewController::ConnectionSettingsTableViewController()
    : TableViewController(ui::TableView::Style::Grouped),
      signOnStatus_(platform::observeNotification(
          notification::kQuennetSignOnStatus,
          [this](const QVariant& status) { handleStatusInfo(status.toInt()); })),
      settingsUpdated_(platform::observeNotification(notification::kSettingsUpdated,
                                                     [this](const QVariant&) { updateView(); })) {
  setTitle(localized("SETTINGS_NAVIGATION_TITLE"));
  tabBarItem()->setImage(ui::Image::named("Settings_icon.png"));
}

void ConnectionSettingsTableViewController::setSelectedSection(int section) {
  selectedSection_ = section;
  updateView();
}

void ConnectionSettingsTableViewController::updateView() {
  if (isViewLoaded()) tableView()->reloadData();
}

// A session reads the level as stored, so it is made whole before the sound row is first drawn,
// which on a tablet may be never.
void ConnectionSettingsTableViewController::viewDidLoad() {
  SoundQualityRow::storeCanonicalLevel();
}

void ConnectionSettingsTableViewController::viewWillAppear(bool) {
  updateView();
}

void ConnectionSettingsTableViewController::viewDidAppear(bool) {
  tableView()->flashScrollIndicators();
}

const SettingsSection& ConnectionSettingsTableViewController::sectionAt(int section) const {
  return settingsSections().at(isDeviceIPad() ? selectedSection_ : section);
}

const SettingsItem& ConnectionSettingsTableViewController::itemAt(ui::IndexPath path) const {
  return sectionAt(path.section).items.at(path.row);
}

int ConnectionSettingsTableViewController::numberOfSections() {
  return isDeviceIPad() ? 1 : static_cast<int>(settingsSections().size());
}

int ConnectionSettingsTableViewController::numberOfRowsInSection(int section) {
  return static_cast<int>(sectionAt(section).items.size());
}

int ConnectionSettingsTableViewController::heightForRow(ui::IndexPath path) {
  return itemAt(path).kind == Kind::SoundQuality ? SoundQualityRow::kHeight : 0;
}

QString ConnectionSettingsTableViewController::titleForHeaderInSection(int section) {
  return localized(sectionAt(section).titleKey);
}

QString ConnectionSettingsTableViewController::titleForFooterInSection(int section) {
  return localized(sectionAt(section).footerKey);
}

std::unique_ptr<ui::TableCell> ConnectionSettingsTableViewController::cellForRow(
    ui::IndexPath path) {
  const SettingsItem& item = itemAt(path);
  auto cell =
      std::make_unique<ui::TableCell>(ui::TableCell::Style::Value, localized(item.labelKey));
  cell->setSelectable(item.kind == Kind::Passcode);
  switch (item.kind) {
    case Kind::Switch:
    case Kind::InvertedSwitch: cell->setAccessoryView(makeSettingsSwitch(item)); break;
    case Kind::SoundQuality:
      cell->setText({});
      cell->setContentView(new SoundQualityRow);
      break;
    case Kind::SignIn:
      cell->setText(getQuennetCellText(cell->text()));
      cell->setAccessoryView(makeSignInButton());
      break;
    case Kind::EraseAll: cell->setAccessoryView(makeEraseButton()); break;
    case Kind::Passcode:
      cell->setDetailText(localized(isPasscodeNeeded() ? "PASSCODE_IS_ON" : "PASSCODE_IS_OFF"));
      cell->setAccessory(ui::TableCell::Accessory::Disclosure);
      break;
  }
  return cell;
}

void ConnectionSettingsTableViewController::didSelectRow(ui::IndexPath path) {
  tableView()->deselectRow();
  if (itemAt(path).kind == Kind::Passcode) passcodeButtonClicked();
}

QWidget* ConnectionSettingsTableViewController::makeSettingsSwitch(const SettingsItem& item) {
  const bool inverted = item.kind == Kind::InvertedSwitch;
  const QString key = item.settingKey;
  auto* control = new ui::Switch(getSettingsBool(key) != inverted);
  connect(control, &QAbstractButton::clicked, this, [key, inverted](bool on) {
    if (key == setting::kTransmitStats && !on) Counters::reset();
    setSettingsBool(on != inverted, key);
  });
  return control;
}

QWidget* ConnectionSettingsTableViewController::makeSignInButton() {
  auto* button = new ui::Button({}, ui::Button::Style::Tinted);
  DiscoveredComputers& account = discoveredComputers();
  if (account.loginState() == LoginState::SignedIn) {
    button->setText(localized("SIGN_OUT_TEXT"));
  } else {
    const bool signingIn = account.isCredentialsAvailable();
    button->setText(localized(signingIn ? "SIGNING_IN_TEXT" : "SIGN_IN_TEXT"));
    button->setEnabled(!signingIn);
  }
  button->setAccessibleName(button->text());
  // Queued, since the answer reloads the table and with it this button.
  connect(button, &QAbstractButton::clicked, this,
          &ConnectionSettingsTableViewController::SettingsButtonClicked_Quennet,
          Qt::QueuedConnection);
  return button;
}

QWidget* ConnectionSettingsTableViewController::makeEraseButton() {
  auto* button =
      new ui::Button(localized("Remove_All_Connections_Label"), ui::Button::Style::Tinted);
  button->setColor(ui::theme::kDestructive);
  button->setAccessibleName(button->text());
  connect(button, &QAbstractButton::clicked, this,
          [this, button] { SettingsButtonClicked_RemoveAllConnections(button); });
  return button;
}

void ConnectionSettingsTableViewController::SettingsButtonClicked_Quennet() {
  switch (discoveredComputers().loginState()) {
    case LoginState::SignedOut:
      presentModalViewController(std::make_shared<GoogleSignInViewController>(), !isDeviceIPad());
      break;
    case LoginState::SignedIn: discoveredComputers().userSignedOut(); break;
    case LoginState::SigningIn: break;
  }
  updateView();
}

void ConnectionSettingsTableViewController::handleStatusInfo(int status) {
  if (auto* signIn = dynamic_cast<GoogleSignInViewController*>(modalViewController())) {
    if (status == kSignOnSucceeded) {
      dismissModalViewController(isDeviceIPad());
      showSignOnOutcome(status, this);
    } else {
      signIn->badLogin(status);
    }
  }
  updateView();
}

void ConnectionSettingsTableViewController::SettingsButtonClicked_RemoveAllConnections(
    QWidget* button) {
  constexpr int kEraseButton = 0;
  auto* sheet = new ui::ActionSheet(localized("SETTINGS_ITEM_ERASE_ALERT"),
                                    {localized("LABEL_FOR_OK")}, this);
  sheet->setDestructiveButtonIndex(kEraseButton);
  sheet->addCancelButton(localized("LABEL_FOR_CANCEL"));
  sheet->onClicked([](int index) {
    if (index == kEraseButton) platform::postNotification(notification::kEraseAllManualConnections);
  });
  sheet->showFromRect(button->rect(), button);
}

void ConnectionSettingsTableViewController::passcodeButtonClicked() {
  if (isPasscodeNeeded())
    navigationController()->pushViewController(std::make_shared<PasscodeLockViewController>(
        PasscodeLockViewController::Mode::Unlock, nullptr));
  else
    navigationController()->pushViewController(
        std::make_shared<PasscodeSettingTableViewController>());
}

}  // namespace zerb
