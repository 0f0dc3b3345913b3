#include "model/counters.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/log.h"
#include "model/settings_access.h"
#include "model/text_helpers.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/main_thread.h"
#include "platform/profile.h"
#include "platform/property_list.h"
#include "platform/services.h"
#include "platform/url_loader.h"

namespace zerb::Counters {
namespace {

constexpr char kFileName[] = "/tessaravundCounters.plist";
constexpr char kUploadPath[] = "/upload/iphone";

bool userAgrees() {
  return ConnectionManagerHelper::getSettingsBool(setting::kTransmitStats);
}

void persist(const QVariantMap& counts) {
  const auto data = platform::toPropertyList(counts, platform::PropertyListFormat::Xml);
  if (data) platform::writeFileAtomically(countersFilename(), *data);
}

void objIncrement(const QString& event) {
  if (!userAgrees()) return;
  const QString key = event + '.' + platform::deviceModel() + '.' + platform::systemVersion();
  QVariantMap counts = stats();
  counts[key] = counts.value(key).toLongLong() + 1;
  persist(counts);
}

void preUpload() {
  const QUrl url = platform::serviceUrl(platform::service::kStatistics, kUploadPath);
  if (!userAgrees() || url.isEmpty()) return;
  const QVariantMap counts = stats();
  if (counts.isEmpty()) return;
  const QJsonDocument json(QJsonObject{{"counters", QJsonObject::fromVariantMap(counts)}});
  const QString encoded = URLEncodeString(QString::fromUtf8(json.toJson(QJsonDocument::Compact)));
  platform::sendAndForget(platform::formRequest(url, "data=" + encoded.toUtf8()));
  reset();
}

}  // namespace

void increment(const QString& event) {
  platform::postToMainThread([event] { objIncrement(event); });
}

void upload() {
  platform::postToMainThread(preUpload);
}

void reset() {
  persist({});
}

QVariantMap stats() {
  const platform::ReadResult file = platform::readWholeFile(countersFilename());
  const auto counts = platform::fromPropertyList(file.data, platform::PropertyListFormat::Xml);
  return counts.value_or(QVariant()).toMap();
}

QString countersFilename() {
  const QString documents = platform::documentsFolder();
  const QString hidden = documents + "/.hidden";
  if (!QFile::exists(hidden)) {
    // Earlier versions kept the file in Documents itself.
    const QString earlier = documents + kFileName;
    if (!QDir().mkpath(hidden))
      logWarning("Error: Create folder failed");
    else if (QFile::exists(earlier) && !QFile::rename(earlier, hidden + kFileName))
      logWarning("Error: Move file failed");
  }
  return hidden + kFileName;
}

}  // namespace zerb::Counters
