/*
 * Two stored settings link the functions here: the user's answer, and the day of the month last
 * dealt with. The first function puts the question and saves the answer, and the second reads it
 * before it uploads the counters.
 */
#include "screens/connections/statistics_consent.h"

#include <QDateTime>

#include "base/clock.h"
#include "model/counters.h"
#include "model/settings_access.h"
#include "platform/services.h"
#include "platform/strings.h"
#include "ui/alert.h"

namespace zerb {

using namespace ConnectionManagerHelper;

void checkForStatsRequest(QObject* owner) {
  if (getSettingsInt(setting::kStatsRequestSeen) != 0 ||
      platform::serviceUrl(platform::service::kStatistics).isEmpty()) {
    return;
  }
  auto* question = new ui::Alert(localized("REQUEST_FOR_STATS_SEEN_ONCE_MESSAGE_TITLE"),
                                 localized("REQUEST_FOR_STATS_SEEN_ONCE_MESSAGE"),
                                 {localized("LABEL_FOR_NO"), localized("LABEL_FOR_YES")}, owner);
  question->onClicked([](int button) {
    // Nothing is counted without consent, so that is stored first.
    setSettingsBool(button != 0, setting::kTransmitStats);
    if (button != 0) Counters::increment("application.stats.accept");
  });
  question->show();
  // Marked as seen once shown, whatever the answer, so a question left unanswered is not put
  // again.
  setSettingsBool(true, setting::kStatsRequestSeen);
}

void checkUploadStats() {
  const std::time_t now = std::chrono::system_clock::to_time_t(Clock::wallNow());
  const int today = QDateTime::fromSecsSinceEpoch(now).date().day();
  if (getSettingsInt(setting::kStatsDaySent) == today) return;
  // Stored before consent is looked at: if this runs on the 14th and the user agrees later that
  // day, the first upload waits for another day.
  setSettingsItem(QString::number(today), setting::kStatsDaySent, false);
  if (getSettingsBool(setting::kTransmitStats)) Counters::upload();
}

}  // namespace zerb
