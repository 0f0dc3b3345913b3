#include "screens/connections/connection_property_item.h"

#include "platform/device.h"
#include "platform/strings.h"

namespace zerb {
namespace {

using namespace entry_key;
using enum ConnectionPropertyItem::Type;

// The kinds of entry that have a row.
enum Kinds : unsigned { kRdp = 1, kBroker = 2, kVnc = 4, kAll = kRdp | kBroker | kVnc };

enum Trait : unsigned {
  kAdvanced = 1,
  kRequired = 2,
  kSavedOnly = 4,  // A discovered computer gets the value from its announcement.
  kAddress = 8,
  kNumber = 16,
};

struct Row {
  unsigned kinds;
  ConnectionPropertyItem::Type type;
  const char* key;
  const char* labelKey;
  unsigned traits;
  const char* helpKey = nullptr;  // After the common prefix.
  const char* tabletHelpKey = nullptr;
};

constexpr Row kRows[] = {
    {kAll, Text, kNickname, "nicknameTitleDisplay", kRequired, "NICKNAME"},
    {kBroker, Text, kBrokerHost, "VMWareViewHostNameTitleDisplay", kRequired | kAddress,
     "VMWARE_CONNECTION_SERVER"},
    {kRdp | kVnc, Text, kHost, "remoteHostNameTitleDisplay", kRequired | kAddress | kSavedOnly,
     "RDP_IP"},
    {kBroker, Text, kUsername, "usernameTitleDisplay", kRequired, "VMWARE_USERNAME"},
    {kRdp, Text, kUsername, "usernameTitleDisplay", 0, "USERNAME"},
    {kBroker, Secret, kPassword, "passwordTitleDisplay", 0, "VMWARE_PASSWORD"},
    {kRdp | kVnc, Secret, kPassword, "passwordTitleDisplay", 0, "PASSWORD"},
    {kBroker, Picker, kBrokerDomain, "VMWareViewDomainTitleDisplay", 0, "VMWARE_DOMAIN"},
    {kBroker, Picker, kBrokerDesktop, "VMWareViewDesktopTitleDisplay", 0, "VMWARE_DESKTOP"},
    {kRdp, Text, kDomain, "domainNameTitleDisplay", kAddress, "DOMAIN"},
    {kRdp | kBroker, Picker, kResolutionName, "resolutionTitleDisplay", 0, "RESOLUTION",
     "RESOLUTION_IPAD"},
    {kRdp | kBroker, Picker, kKeyboardLanguage, "keyboardLanguageTitleDisplay", 0,
     "KEYBOARD_LAYOUT_IPHONE", "KEYBOARD_LAYOUT_IPAD"},
    {kBroker, Switch, kSecureConnection, "SecureConnectionSwitchTitleDisplay", kAdvanced},
    {kAll, Text, kPort, "portTitleDisplay", kAdvanced | kNumber | kSavedOnly, "PORT"},
    {kRdp, Switch, kConsoleMode, "ConsoleModeTitleDisplay", kAdvanced | kSavedOnly},
    {kRdp, Switch, kNlaMode, "NLADisplay", kAdvanced},
    {kVnc, Picker, kOperatingSystem, "OperatingSystemTitleDisplay", kAdvanced, "OPERATING_SYSTEM"},
};

ConnectionPropertyItem makeItem(const Row& row, bool discovered) {
  ConnectionPropertyItem item{.type = row.type,
                              .objectName = row.key,
                              .objectDisplayName = localized(row.labelKey),
                              .required = (row.traits & kRequired) != 0};
  item.disabled = discovered && item.objectName == kNickname;
  if (row.traits & kAddress) item.keyboardType = Qt::ImhUrlCharactersOnly;
  if (row.traits & kNumber) item.keyboardType = Qt::ImhDigitsOnly;
  const char* helpKey = platform::isTablet() && row.tabletHelpKey ? row.tabletHelpKey : row.helpKey;
  if (helpKey != nullptr) {
    item.itemHelpLabel = localized(QString("CONNECTION_PROPERTIES_HELP_LABEL_FOR_") + helpKey);
  }
  return item;
}

}  // namespace

QList<ConnectionPropertySection> connectionItemList(const UserConnectionEntry& entry) {
  const unsigned kind = 1U << static_cast<unsigned>(entry.kind());
  ConnectionPropertySection ordinary = {{.type = Logo}};
  ConnectionPropertySection advanced;
  for (const Row& row : kRows) {
    if (!(row.kinds & kind) || ((row.traits & kSavedOnly) && entry.isDiscovered())) continue;
    (row.traits & kAdvanced ? advanced : ordinary).append(makeItem(row, entry.isDiscovered()));
  }
  return {ordinary, advanced};
}

}  // namespace zerb
