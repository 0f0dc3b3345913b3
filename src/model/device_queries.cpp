#include "model/device_queries.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <algorithm>

#include "platform/device.h"
#include "platform/reachability.h"
#include "platform/strings.h"
#include "platform/version.h"

namespace zerb::ConnectionManagerHelper {
namespace {

constexpr char kMainInterface[] = "en0";

QString firstIPv4(const QList<QHostAddress>& addresses) {
  for (const QHostAddress& address : addresses) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
  }
  return {};
}

QString ipv4Of(const QNetworkInterface& link) {
  QList<QHostAddress> addresses;
  for (const QNetworkAddressEntry& entry : link.addressEntries()) addresses += entry.ip();
  return firstIPv4(addresses);
}

QString ethernetAddressOf(const QNetworkInterface& link) {
  const bool isEthernet =
      link.type() == QNetworkInterface::Ethernet || link.type() == QNetworkInterface::Wifi;
  return isEthernet ? link.hardwareAddress().replace(':', '-') : QString();
}

QString findAddress(const QString& interfaceName, QString (*addressOf)(const QNetworkInterface&),
                    QString result) {
  for (const QNetworkInterface& link : QNetworkInterface::allInterfaces()) {
    const QString address = addressOf(link);
    if (address.isEmpty()) continue;
    result = address;
    if (link.name() == interfaceName) break;
  }
  return result;
}

}  // namespace

bool isDeviceIPad() {
  return platform::isTablet();
}

int connectedToNetwork() {
  return static_cast<int>(platform::networkStatus());
}

QString getIPAddressForHost(const QString& host) {
  // For an address, QHostInfo would go and look for its name.
  if (const QHostAddress address(host); !address.isNull()) return firstIPv4({address});
  return firstIPv4(QHostInfo::fromName(host).addresses());
}

QString getIPAddress(const QString& interfaceName) {
  return findAddress(interfaceName, ipv4Of, "127.0.0.1");
}

QString getMACAddress(const QString& interfaceName) {
  return findAddress(interfaceName, ethernetAddressOf, "00-00-00-00-00-00");
}

QString getDeviceIPAddress(bool wantHardwareAddress) {
  static const QString kAddress = getIPAddress(kMainInterface);
  static const QString kHardwareAddress = getMACAddress(kMainInterface);
  return wantHardwareAddress ? kHardwareAddress : kAddress;
}

QString get_iPhoneIPAddress() {
  return platform::deviceName() + ".local";
}

bool isURLValid(const QString& text) {
  if (isDeviceIPad()) return text.contains('.') || text.contains('|') || text.contains('/');
  return text.contains('.') && text.section('.', -1).size() >= 2;
}

QString getApplicationName() {
  return "Tessaravund Pro™";
}

QString getApplicationVersionNumber() {
  return platform::applicationVersion();
}

QString getCopyrightTextForZerbButton() {
  return localized("LABEL_FOR_VERSION") + ": " + getApplicationVersionNumber() + '\n' +
         localized("COPYRIGHT_NOTICE");
}

}  // namespace zerb::ConnectionManagerHelper
