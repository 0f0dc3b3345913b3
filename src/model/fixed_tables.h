// The desktop sizes that the editor offers, and the web search engines of the browser mode.
#pragma once

#include <QList>
#include <QSize>
#include <QStringList>

namespace zerb {

// Width and height are decimal texts; in the automatic row they are "(Auto)", which reads as 0.
struct ResolutionItem {
  QString displayName;
  QString width;
  QString height;
};

struct SearchEngineItem {
  QString searchEngineName;
  QString searchQuery;  // A URL with one %@ for the search text, beside other percent signs.
};

namespace ConnectionManagerHelper {

// The rows for this kind of device; row 0 is the automatic size.
QList<ResolutionItem> createResolutionDictionaryArray();

// The size of that row, or the device's default size when there is no such row.
QSize getResolutionWidthHeight(int index);

QList<SearchEngineItem> createSearchEngineDictionaryArray();

// The index of the first row whose field equals `value`, or -1.
template <typename Row>
int findIndexForObjectInMutableArray(const QList<Row>& rows, QString Row::*field,
                                     const QString& value) {
  for (int index = 0; index < rows.size(); ++index) {
    if (rows[index].*field == value) return index;
  }
  return -1;
}

// The same for plain texts, which match without regard to case.
int findIndexForObjectInMutableArray(const QStringList& texts, const QString& value);

}  // namespace ConnectionManagerHelper
}  // namespace zerb
