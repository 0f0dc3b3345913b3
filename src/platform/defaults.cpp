#include "platform/defaults.h"

#include <QLocale>
#include <mutex>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/property_list.h"
#include "platform/text_values.h"

namespace zerb::platform::defaults {
namespace {

struct Store {
  QString path;
  QVariantMap values;
  bool unreadable = false;
  bool writable = true;
  bool saved = true;
};

std::mutex gMutex;
Store gStore;

// The open profile's store. The caller holds the mutex.
Store& store() {
  const QString path = filePath();
  if (gStore.path == path) return gStore;
  gStore = Store{.path = path, .values = {}};
  const ReadResult file = readWholeFile(path);
  if (file.status == ReadStatus::Absent) return gStore;
  const std::optional<QVariant> content = fromPropertyList(file.data);
  if (content && content->typeId() == QMetaType::QVariantMap) {
    gStore.values = content->toMap();
  } else {
    gStore.unreadable = true;
    gStore.writable = file.found() && file.data.isEmpty();  // An empty file has nothing to lose.
  }
  return gStore;
}

bool save(Store& current) {
  const std::optional<QByteArray> data = toPropertyList(current.values);
  current.saved = current.writable && data && writeFileAtomically(current.path, *data);
  return current.saved;
}

}  // namespace

QVariant value(const QString& key) {
  const std::lock_guard lock(gMutex);
  return store().values.value(key);
}

bool contains(const QString& key) {
  return value(key).isValid();
}

std::optional<QString> text(const QString& key) {
  const QVariant stored = value(key);
  switch (stored.typeId()) {
    case QMetaType::Bool: return stored.toBool() ? "1" : "0";
    case QMetaType::Double:
      return QString::number(stored.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: return stored.toString();
    default: return std::nullopt;
  }
}

bool boolean(const QString& key) {
  return boolValue(text(key).value_or(""));
}
int integer(const QString& key) {
  return intValue(text(key).value_or(""));
}
double number(const QString& key) {
  return text(key).value_or("").toDouble();
}

bool set(const QString& key, const QVariant& value) {
  if (!toPropertyList(value)) return false;
  const std::lock_guard lock(gMutex);
  Store& current = store();
  QVariant& slot = current.values[key];
  if (current.saved && slot.typeId() == value.typeId() && slot == value) return true;
  slot = value;
  return save(current);
}

bool remove(const QString& key) {
  const std::lock_guard lock(gMutex);
  Store& current = store();
  return current.values.remove(key) == 0 || save(current);
}

bool isUnreadable() {
  const std::lock_guard lock(gMutex);
  return store().unreadable;
}

QString filePath() {
  return configFolder() + "/defaults.plist";
}

void reload() {
  const std::lock_guard lock(gMutex);
  gStore = {};
}

}  // namespace zerb::platform::defaults
