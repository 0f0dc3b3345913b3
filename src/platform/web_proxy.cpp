#include "platform/web_proxy.h"

#include <QList>

namespace zerb::platform {
namespace {

constexpr char kProxyVariable[] = "http_proxy";
constexpr char kLoopback[] = "127.0.0.1";

}  // namespace

void exemptLoopbackFromWebProxy() {
  const QByteArray exempt =
      qgetenv(qEnvironmentVariableIsSet("no_proxy") ? "no_proxy" : "NO_PROXY");
  if (exempt == "*" || exempt.split(',').contains(kLoopback)) return;
  qputenv("no_proxy", exempt.isEmpty() ? QByteArray(kLoopback) : exempt + ',' + kLoopback);
}

WebProxySuspension::WebProxySuspension() : proxy_(qgetenv(kProxyVariable)) {
  if (!proxy_.isEmpty()) qputenv(kProxyVariable, "");
}

WebProxySuspension::~WebProxySuspension() {
  if (!proxy_.isEmpty()) qputenv(kProxyVariable, proxy_);
}

}  // namespace zerb::platform
