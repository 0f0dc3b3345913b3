/*
 * Waits a moment, tests the network and reports the outcome once. If the test does not succeed at
 * once, the answer comes from whichever of two notifications arrives first. All ways end in
 * finish(), which reuses the delay timer to answer from the event loop.
 */
#include "screens/session/preflight.h"

#include "base/clock.h"
#include "model/notification_names.h"

namespace zerb {
namespace {

constexpr auto kSettlingTime = 600ms;

}  // namespace

Preflight::Preflight(QString host, std::function<void(bool)> done)
    : host_(std::move(host)), done_(std::move(done)) {
  delay_.start(kSettlingTime, [this] { delayedPreflightStartRemoteView(); });
}

void Preflight::delayedPreflightStartRemoteView() {
  if (networkTest_.testDataNetwork(host_)) return finish(true);
  networkOK_ = platform::observeNotification(notification::kDataNetworkOK,
                                             [this](const QVariant&) { finish(true); });
  networkNotOK_ = platform::observeNotification(notification::kDataNetworkNotOK,
                                                [this](const QVariant&) { finish(false); });
}

void Preflight::finish(bool networkOK) {
  // Both observers go, so that a later notification cannot give a second answer.
  networkOK_.reset();
  networkNotOK_.reset();
  // The answer comes from inside the network test, which must not be destroyed under it.
  delay_.start(0ms, [done = done_, networkOK] { done(networkOK); });
}

}  // namespace zerb
