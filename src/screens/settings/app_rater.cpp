#include "screens/settings/app_rater.h"

#include "model/device_queries.h"
#include "platform/defaults.h"
#include "platform/openers.h"
#include "platform/services.h"
#include "platform/strings.h"
#include "platform/url_loader.h"
#include "ui/alert.h"

namespace zerb::AppRater {
namespace {

namespace defaults = platform::defaults;

constexpr char kVelmoticLaunchCount[] = "kVelmoticSuccessfulConectCount";
constexpr char kVelmoticCurrentVersion[] = "kVelmoticCurrentVersion";
constexpr char kVelmoticRatedCurrentVersion[] = "kVelmoticRatedCurrentVersion";
constexpr char kVelmoticDeclinedToRate[] = "kVelmoticDeclinedToRate";

constexpr int kSessionsBeforeAsking = 6;
constexpr int kDeclineButton = 0;
constexpr int kRateButton = 1;

QUrl templateReviewURL() {
  return platform::serviceUrl(platform::service::kReviewPage);
}

bool connectedToNetwork() {
  if (ConnectionManagerHelper::connectedToNetwork() == 0) return false;
  // A request wakes a dormant link in time for the review page.
  const QUrl probe = platform::serviceUrl(platform::service::kWebProbe);
  if (!probe.isEmpty())
    platform::sendAndForget({.url = probe, .timeout = std::chrono::seconds(20)});
  return true;
}

bool isDue() {
  return defaults::integer(kVelmoticLaunchCount) >= kSessionsBeforeAsking &&
         !defaults::boolean(kVelmoticDeclinedToRate) &&
         !defaults::boolean(kVelmoticRatedCurrentVersion) && !templateReviewURL().isEmpty();
}

void showPrompt() {
  auto* alert = new ui::Alert(
      localized("RATING_TITLE"), localized("RATING_MESSAGE", {"Zerb Tessaravund"}),
      {localized("RATING_DECLINE"), localized("RATING_ACCEPT"), localized("RATING_POSTPONE")});
  alert->setDefaultButtonIndex(kRateButton);
  alert->onClicked([](int button) {
    if (button == kDeclineButton) defaults::set(kVelmoticDeclinedToRate, true);
    if (button != kRateButton) return;
    platform::openUrl(templateReviewURL());
    defaults::set(kVelmoticRatedCurrentVersion, true);
  });
  alert->show();
}

}  // namespace

void appLaunched() {
  const QString version = ConnectionManagerHelper::getApplicationVersionNumber();
  const std::optional<QString> counted = defaults::text(kVelmoticCurrentVersion);
  if (counted != version) {
    defaults::set(kVelmoticCurrentVersion, version);
    defaults::set(kVelmoticLaunchCount, 0);
    // Whoever has been through an update is not asked any more.
    defaults::set(kVelmoticRatedCurrentVersion, counted.has_value());
    if (!counted) defaults::set(kVelmoticDeclinedToRate, false);
  } else if (isDue() && connectedToNetwork()) {
    defaults::set(kVelmoticLaunchCount, 0);
    showPrompt();
  }
}

void successfulConnection() {
  defaults::set(kVelmoticLaunchCount, defaults::integer(kVelmoticLaunchCount) + 1);
}

}  // namespace zerb::AppRater
