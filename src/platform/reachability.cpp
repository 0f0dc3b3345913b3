/*
 * Tells from the machine's network interfaces whether there is a connection and of what kind. A
 * fixed override comes before the scan of the links, and this machine itself comes before both.
 * The monitor polls and compares with the last value, so a change that is undone between two polls
 * goes unreported. The override is atomic because queries may come from any thread.
 */
#include "platform/reachability.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <algorithm>
#include <atomic>

#include "platform/device.h"

namespace zerb::platform {
namespace {

constexpr std::chrono::seconds kPollInterval{2};
constexpr int kNoOverride = -1;

std::atomic<int> gOverride = kNoOverride;

bool isUsable(const QNetworkInterface& link) {
  if (!link.flags().testFlag(QNetworkInterface::IsRunning) ||
      link.flags().testFlag(QNetworkInterface::IsLoopBack)) {
    return false;
  }
  // Every link has an IPv6 link-local address, connected or not.
  return std::ranges::any_of(link.addressEntries(), [](const QNetworkAddressEntry& entry) {
    return entry.ip().protocol() == QAbstractSocket::IPv4Protocol || !entry.ip().isLinkLocal();
  });
}

bool isCellular(const QNetworkInterface& link) {
  // Judged by the interface name alone: wwan0 and rmnet0 are cellular, wlan0 and eth0 are not.
  return std::ranges::any_of(std::array{"ww", "rmnet", "ccmni"},
                             [&](const char* prefix) { return link.name().startsWith(prefix); });
}

bool isThisMachine(const QString& host) {
  // Text that is not a numeric address gives a null QHostAddress, which is not loopback, so names
  // are settled by the comparisons.
  return QHostAddress(host).isLoopback() || host.compare("localhost", Qt::CaseInsensitive) == 0 ||
         host.compare(deviceName(), Qt::CaseInsensitive) == 0;
}

}  // namespace

NetworkStatus networkStatus() {
  // Read once, so that the test and the cast see the same value.
  if (const int fixed = gOverride; fixed != kNoOverride) return static_cast<NetworkStatus>(fixed);
  NetworkStatus best = NetworkStatus::NotReachable;
  for (const QNetworkInterface& link : QNetworkInterface::allInterfaces()) {
    if (!isUsable(link)) continue;
    // Nothing beats this answer, so the scan ends. A cellular link is only remembered, as a better
    // one may follow.
    if (!isCellular(link)) return NetworkStatus::WiFi;
    best = NetworkStatus::Cellular;
  }
  return best;
}

NetworkStatus networkStatusForHost(const QString& host) {
  return isThisMachine(host) ? NetworkStatus::WiFi : networkStatus();
}

void overrideNetworkStatus(std::optional<NetworkStatus> status) {
  gOverride = status ? static_cast<int>(*status) : kNoOverride;
}

ReachabilityMonitor::ReachabilityMonitor(QString host, Handler onChange)
    : host_(std::move(host)), status_(networkStatusForHost(host_)) {
  timer_.startRepeating(kPollInterval, [this, onChange = std::move(onChange)] {
    const NetworkStatus now = networkStatusForHost(host_);
    // The new status is stored before the handler runs, so status() already agrees with what is
    // reported.
    if (std::exchange(status_, now) != now && onChange) onChange(now);
  });
}

}  // namespace zerb::platform
