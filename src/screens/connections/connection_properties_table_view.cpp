#include "screens/connections/connection_properties_table_view.h"

#include "desktop/keyboard_layouts.h"
#include "model/counters.h"
#include "model/current_host.h"
#include "model/device_queries.h"
#include "model/fixed_tables.h"
#include "model/settings_access.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/connections/broker_conversation.h"
#include "screens/connections/computer_appearance.h"
#include "screens/connections/connection_item_cell.h"
#include "screens/connections/edit_property_table_view_controller.h"
#include "screens/connections/edit_resolution_view_controller.h"
#include "ui/navigation_controller.h"

namespace zerb {

using namespace ConnectionManagerHelper;
using ItemType = ConnectionPropertyItem::Type;

namespace {

QStringList keyboardLayoutNames() {
  QStringList names;
  for (const KeyboardLayout& layout : language_maps) {
    names += QString::fromStdString(std::string(layout.longName));
  }
  return names;
}

std::unique_ptr<ui::TableCell> makeLogoCell(ConnectionKind kind) {
  auto cell = std::make_unique<ui::TableCell>(ui::TableCell::Style::Default, kindTitle(kind));
  cell->setImage(kindLogo(kind));
  cell->setTextFont(ui::theme::font(ui::theme::TextStyle::Headline));
  cell->setSelectable(false);
  return cell;
}

}  // namespace

ConnectionPropertiesTableView::ConnectionPropertiesTableView(EntryPtr entry)
    : TableViewController(ui::TableView::Style::Grouped),
      entry_(std::move(entry)),
      sections_(connectionItemList(*entry_)),
      broker_(new BrokerConversation(this)) {
  setTitle(localized("editLabelTextForMyComputerConnectionEdit"));
  if (isDeviceIPad()) {
    navigationItem()->setRightBarButtonItem(
        new ui::BarButtonItem(ui::BarButtonItem::System::Done, this, [this] { close(); }));
  }
  connect(broker_, &BrokerConversation::receivedNames, this,
          [this](const QStringList& names) { editProperty(brokerItem_, names); });
}

void ConnectionPropertiesTableView::close() {
  dismissModalViewController();
  emit closed();
}

void ConnectionPropertiesTableView::closeAsItsButtonDoes(ui::Action then) {
  close();
  then();
}

void ConnectionPropertiesTableView::viewDidLoad() {
  tableView()->setAccessibleName(title());
}

void ConnectionPropertiesTableView::viewWillAppear(bool /*animated*/) {
  Counters::increment(entry_->counterName("update"));
  tableView()->reloadData();
}

void ConnectionPropertiesTableView::viewDidAppear(bool /*animated*/) {
  entry_->set(entry_key::kPinNumber, "");
}

int ConnectionPropertiesTableView::numberOfRowsInSection(int section) {
  return static_cast<int>(sections_.at(section).size());
}

QString ConnectionPropertiesTableView::titleForHeaderInSection(int section) {
  return localized(section == 0 ? "CONNECTION_SETTINGS" : "ADVANCED_CONNECTION_SETTINGS");
}

QString ConnectionPropertiesTableView::titleForFooterInSection(int section) {
  const bool hasFooter = section == numberOfSections() - 1 && entry_->kind() != ConnectionKind::Vnc;
  return hasFooter ? localized("required_items_marked") : QString();
}

std::unique_ptr<ui::TableCell> ConnectionPropertiesTableView::cellForRow(ui::IndexPath path) {
  const ConnectionPropertyItem& item = sections_.at(path.section).at(path.row);
  if (item.type == ItemType::Logo) return makeLogoCell(entry_->kind());

  const bool isStarred = item.required && !item.disabled;
  auto cell =
      std::make_unique<ConnectionItemCell>(item.objectDisplayName + (isStarred ? " *" : ""));
  if (item.type == ItemType::Switch) {
    auto* control = new ui::Switch(entry_->flag(item.objectName));
    connect(control, &ui::Switch::clicked, this,
            [this, key = item.objectName](bool on) { switched(key, on); });
    cell->setViewItem(control);
    return cell;
  }
  cell->setValue(valueText(item));
  cell->setSelectable(!item.disabled);
  cell->contentView()->setEnabled(!item.disabled);
  if (!item.disabled) cell->setAccessory(ui::TableCell::Accessory::Disclosure);
  return cell;
}

QString ConnectionPropertiesTableView::valueText(const ConnectionPropertyItem& item) const {
  if (item.objectName == entry_key::kResolutionName) {
    const QSize size = entry_->resolution();
    if (size.width() == 0 || size.height() == 0) return localized("AUTO_RESOLUTION_TEXT");
    return QString("%1 x %2").arg(size.width()).arg(size.height());
  }
  const QString value = (*entry_)[item.objectName];
  return item.type == ItemType::Secret && !value.isEmpty() ? localized("password_saved") : value;
}

void ConnectionPropertiesTableView::didSelectRow(ui::IndexPath path) {
  using namespace entry_key;
  tableView()->deselectRow();
  const ConnectionPropertyItem& item = sections_.at(path.section).at(path.row);
  const QString& key = item.objectName;
  if (item.type == ItemType::Secret) gHostPassword.clear();

  if (key == kBrokerDomain) return lookUpAtBroker(item, BrokerTransaction::DomainList);
  if (key == kBrokerDesktop) return lookUpAtBroker(item, BrokerTransaction::DesktopList);
  if (key == kResolutionName) return editResolution();
  if (key == kOperatingSystem) return editProperty(item, {"Windows", "Mac"});
  if (key != kKeyboardLanguage) return editProperty(item);
  if (!entry_->contains(key)) setValue(key, kDefaultKeyboardLanguage);
  editProperty(item, keyboardLayoutNames());
}

void ConnectionPropertiesTableView::setValue(const QString& key, const QString& value) {
  entry_->set(key, value);
  emit entryChanged();
}

void ConnectionPropertiesTableView::switched(const QString& key, bool on) {
  if (key == entry_key::kSecureConnection) {
    entry_->set(entry_key::kPort, on ? "443" : "80");
    tableView()->reloadRow(pathOf(entry_key::kPort));
  }
  setValue(key, convertBoolToNSString(on));
}

ui::IndexPath ConnectionPropertiesTableView::pathOf(const QString& key) const {
  for (int section = 0; section < sections_.size(); ++section) {
    const int row = findIndexForObjectInMutableArray(sections_[section],
                                                     &ConnectionPropertyItem::objectName, key);
    if (row >= 0) return {section, row};
  }
  return {};
}

void ConnectionPropertiesTableView::editProperty(const ConnectionPropertyItem& item,
                                                 const QStringList& choices) {
  auto editor =
      std::make_shared<EditPropertyTableViewController>(item, (*entry_)[item.objectName], choices);
  connect(editor.get(), &EditPropertyTableViewController::valueChanged, this,
          [this, key = item.objectName](const QString& value) { setValue(key, value); });
  if (navigationController() != nullptr) navigationController()->pushViewController(editor);
}

void ConnectionPropertiesTableView::editResolution() {
  auto editor = std::make_shared<EditResolutionViewController>(entry_->resolution());
  connect(editor.get(), &EditResolutionViewController::resolutionValid, this, [this](QSize size) {
    entry_->setResolution(size);
    emit entryChanged();
  });
  navigationController()->pushViewController(editor);
}

void ConnectionPropertiesTableView::lookUpAtBroker(const ConnectionPropertyItem& item,
                                                   BrokerTransaction type) {
  using namespace entry_key;
  const auto lacks = [this](const char* key) { return (*entry_)[key].isEmpty(); };
  const bool signsIn = type == BrokerTransaction::DesktopList;
  if (lacks(kBrokerHost) || lacks(kUsername) || (signsIn && lacks(kBrokerDomain))) {
    showAlert(localized(
        "VMWARE_ALERT_DOMAIN_HOST_USERNAME_MISSING",
        {localized("VMWareViewDomainTitleDisplay"), localized("VMWareViewHostNameTitleDisplay"),
         localized("usernameTitleDisplay")}));
    return;
  }
  brokerItem_ = item;
  const auto ask = [this, type](const QString& password) {
    broker_->start(*entry_, type, password);
  };
  if (signsIn && lacks(kPassword)) {
    promptForPassword(this, ask);
  } else {
    ask({});
  }
}

}  // namespace zerb
