#include "model/data_network_preflight.h"

#include "model/current_host.h"
#include "model/notification_names.h"
#include "platform/notifications.h"
#include "platform/reachability.h"
#include "platform/services.h"

namespace zerb {
namespace {

void announce(bool works) {
  platform::postNotification(works ? notification::kDataNetworkOK
                                   : notification::kDataNetworkNotOK);
}

// Any answer at all, even an empty or a garbled one, has come over a working network.
void judgeProbe(const platform::UrlResponse& response) {
  using platform::UrlError;
  gNetConnectionTested = response.error == UrlError::None || response.error == UrlError::TooLarge ||
                         response.error == UrlError::BadServerResponse;
  announce(gNetConnectionTested);
}

}  // namespace

bool DataNetworkPreflight::testDataNetwork(const QString& host) {
  if (gNetConnectionTested || checkStreamsToHostNamed(host, gHostPortNumber)) return true;
  const QUrl url = platform::serviceUrl(platform::service::kWebProbe, "/");
  if (url.isEmpty()) {
    answerWithoutProbe_.start(
        0ms, [] { announce(platform::networkStatus() != platform::NetworkStatus::NotReachable); });
  } else {
    probe_.load({.url = url, .maxSize = 0}, judgeProbe);
  }
  return false;
}

bool DataNetworkPreflight::checkStreamsToHostNamed(const QString& host, int port) {
  return !host.isEmpty() && isValidPort(port);
}

}  // namespace zerb
