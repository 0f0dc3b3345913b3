/*
 * Builds the resolution rows for the current device, turns a row's index back into a size, and
 * supplies the search URLs. Rows are rebuilt at each call and depend on platform::isTablet(), so
 * an index keeps its meaning only on the same kind of device.
 */
#include "model/fixed_tables.h"

#include <algorithm>

#include "platform/device.h"
#include "platform/strings.h"
#include "platform/text_values.h"

namespace zerb::ConnectionManagerHelper {
namespace {

ResolutionItem sized(int width, int height, const QString& displayName = {}) {
  const QString plainName = QString("%1 x %2").arg(width).arg(height);
  return {displayName.isEmpty() ? plainName : displayName, QString::number(width),
          QString::number(height)};
}

}  // namespace

QList<ResolutionItem> createResolutionDictionaryArray() {
  QList<ResolutionItem> rows = {{localized("AUTOMATIC_RESOLUTION_TEXT"), "(Auto)", "(Auto)"}};
  rows << sized(640, 400) << sized(640, 480) << sized(640, 960);
  rows << sized(800, 600) << sized(800, 1024);
  // From here the indexes differ: row 6 is 768 x 1024 on a tablet but 800 x 1148 elsewhere, and
  // the last row is 13 or 12.
  if (platform::isTablet()) {
    rows << sized(768, 1024, "768 x 1024 - iPad Portrait");
    rows << sized(1024, 768, localized("1024_768_IPAD_LANDSCAPE"));
  }
  rows << sized(800, 1148) << sized(1024, 640);
  if (!platform::isTablet()) rows << sized(1024, 768);
  rows << sized(1024, 1024) << sized(1280, 632) << sized(1280, 720) << sized(1280, 1024);
  return rows;
}

QSize getResolutionWidthHeight(int index) {
  const QList<ResolutionItem> rows = createResolutionDictionaryArray();
  // Catches the -1 of a failed findIndexForObjectInMutableArray() too. Row 0 passes and gives 0 x
  // 0.
  if (index < 0 || index >= rows.size()) {
    return platform::isTablet() ? QSize(768, 1024) : QSize(800, 1148);
  }
  return {platform::intValue(rows[index].width), platform::intValue(rows[index].height)};
}

// QString::arg() does not fit these texts, as it would take the %3 in Amazon's %3D for a place
// marker.
QList<SearchEngineItem> createSearchEngineDictionaryArray() {
  return {
      {"Google", "http://www.google.com/search?hl=en&q=%@"},
      {"Bing", "http://www.bing.com/search?q=%@"},
      {"Yahoo!", "http://search.yahoo.com/search?p=%@"},
      {"Amazon", "http://www.amazon.com/s/ref=nb_sb_noss?url=search-alias%3Daps&field-keywords=%@"},
      {"Ask", "http://www.ask.com/web?q=%@"},
  };
}

int findIndexForObjectInMutableArray(const QStringList& texts, const QString& value) {
  const auto found = std::find_if(texts.begin(), texts.end(), [&](const QString& text) {
    return text.compare(value, Qt::CaseInsensitive) == 0;
  });
  return found == texts.end() ? -1 : static_cast<int>(found - texts.begin());
}

}  // namespace zerb::ConnectionManagerHelper
