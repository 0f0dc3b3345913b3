// One computer of the list, saved by hand or discovered: a dictionary of texts that the screens
// edit in place.
#pragma once

#include <QMap>
#include <QSize>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace zerb {

// These are what is stored, so they never change. That is also why the ones ending in "Title" are
// not looked up in the string table; the labels that the user sees have keys of their own.
namespace entry_key {
inline constexpr char kNickname[] = "nicknameTitle";
inline constexpr char kHost[] = "remoteHostNameTitle";
inline constexpr char kUsername[] = "usernameTitle";
inline constexpr char kPassword[] = "passwordTitle";
inline constexpr char kPort[] = "portTitle";
inline constexpr char kDomain[] = "userConnectionDomain";
inline constexpr char kConsoleMode[] = "ConsoleModeTitle";
inline constexpr char kNlaMode[] = "NLAMode";
inline constexpr char kGateway[] = "tsgwAddress";
inline constexpr char kKeyboardLanguage[] = "keyboardLanguage";
inline constexpr char kOperatingSystem[] = "operatingSystem";
inline constexpr char kResolutionName[] = "resolutionTitle";  // Older form of the next two.
inline constexpr char kWidth[] = "userConnectionResolutionWidth";
inline constexpr char kHeight[] = "userConnectionResolutionHeight";
inline constexpr char kGuid[] = "userConnectionGUID";
inline constexpr char kIsVnc[] = "quennetIsVNC";

inline constexpr char kIsBroker[] = "VMWareViewTitle";
inline constexpr char kBrokerHost[] = "VMWareViewHostNameTitle";
inline constexpr char kBrokerDomain[] = "VMWareViewDomainTitle";
inline constexpr char kBrokerDesktop[] = "VMWareViewDesktopTitle";
inline constexpr char kSecureConnection[] = "SecureConnectionSwitchTitle";
inline constexpr char kVdm[] = "VDMTitle";
inline constexpr char kPinNumber[] = "pinNumberTitle";

inline constexpr char kIsAuto[] = "isAuto";
inline constexpr char kConnectionStatus[] = "quennetConnectionStatus";
inline constexpr char kConnectedClient[] = "quennetConnectedClient";
inline constexpr char kDeviceMac[] = "quennetDeviceMAC";
inline constexpr char kRdpPort[] = "quennetRDPPort";
inline constexpr char kVncPort[] = "quennetVNCPort";
inline constexpr char kBuddyUri[] = "quennetBuddyURI";
inline constexpr char kDoCompression[] = "quennetDoCompression";
inline constexpr char kCompanionVersion[] = "quennetCompanionVersion";
}  // namespace entry_key

inline constexpr char kDefaultKeyboardLanguage[] = "English (United States)";
inline constexpr char kOfflineStatus[] = "offline";

enum class ConnectionKind { Rdp = 0, Broker = 1, Vnc = 2 };

class UserConnectionEntry {
 public:
  using Values = QMap<QString, QString>;

  UserConnectionEntry() = default;
  explicit UserConnectionEntry(Values values) : values_(std::move(values)) {}

  // An entry of that kind with the kind's defaults; it has no name, host or identifier yet.
  static UserConnectionEntry makeNew(ConnectionKind kind);

  // The empty text for an absent key.
  QString safeObjectForKey(const QString& key) const { return values_.value(key); }
  QString operator[](const QString& key) const { return safeObjectForKey(key); }
  bool flag(const QString& key) const;
  int integer(const QString& key) const;
  bool contains(const QString& key) const { return values_.contains(key); }
  const Values& values() const { return values_; }

  void set(const QString& key, const QString& value) { values_.insert(key, value); }
  void remove(const QString& key) { values_.remove(key); }

  QString guid() const { return safeObjectForKey(entry_key::kGuid); }
  void assignNewGuid();

  // An entry marked as both VNC and broker is a VNC entry.
  ConnectionKind kind() const;
  bool isDiscovered() const { return contains(entry_key::kConnectionStatus); }
  bool isOffline() const { return (*this)[entry_key::kConnectionStatus] == kOfflineStatus; }
  // The other device that has a session on this discovered computer; empty when there is none.
  QString clientElsewhere() const;

  // The desktop size; automatic when either side is 0.
  QSize resolution() const { return {integer(entry_key::kWidth), integer(entry_key::kHeight)}; }
  void setResolution(QSize size);

  // Whether it has every value that its kind needs to be saved.
  bool hasRequiredValues() const;

  // The name of its usage counter for an action: "rdp.connections.create".
  QString counterName(const QString& action) const;

  bool operator==(const UserConnectionEntry&) const = default;

 private:
  Values values_;
};

// Lists and editors share entries, so an entry that leaves its list stays valid for its editor.
using EntryPtr = std::shared_ptr<UserConnectionEntry>;
using ConnectionList = std::vector<EntryPtr>;

// A list as a property-list array of dictionaries, and back.
QVariantList connectionsToVariant(const ConnectionList& list);
ConnectionList connectionsFromVariant(const QVariant& array);

}  // namespace zerb
