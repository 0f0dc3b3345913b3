// The keychain's file: a mark, then a property list of all the items, sealed with AES-GCM.

#include <QFileInfo>
#include <QUrl>
#include <optional>

#include "crypto/primitives.h"
#include "platform/property_list.h"
#include "platform/secret_store.h"

namespace zerb::platform::keychain {
namespace {

constexpr QByteArrayView kMark = "TSKC1";
constexpr int kKeySize = 32;

ByteSpan bytesOf(QByteArrayView data) {
  return asBytes({data.data(), static_cast<std::size_t>(data.size())});
}

QByteArray dataOf(ByteSpan bytes) {
  return QByteArrayView(bytes).toByteArray();
}

QByteArray seal(const QByteArray& key, const QByteArray& data) {
  return kMark.toByteArray() + dataOf(aesGcmSeal(bytesOf(key).first<kKeySize>(), bytesOf(data)));
}

std::optional<QByteArray> unseal(const QByteArray& key, QByteArrayView file) {
  if (key.size() != kKeySize || !file.startsWith(kMark)) return std::nullopt;
  const auto data = aesGcmOpen(bytesOf(key).first<kKeySize>(), bytesOf(file.sliced(kMark.size())));
  if (!data) return std::nullopt;
  return dataOf(*data);
}

QString itemsPath(const QString& folder) {
  return folder + "/keychain.items";
}

QString groupPrefix(Group group) {
  return QString(groupName(group)) + '/';
}

QString itemKey(const ItemName& name) {
  return groupPrefix(name.group) + QUrl::toPercentEncoding(name.service) + '/' +
         QUrl::toPercentEncoding(name.account);
}

class EncryptedFileStore : public SecretStore {
 public:
  explicit EncryptedFileStore(const QString& folder)
      : itemsPath_(itemsPath(folder)), keyPath_(folder + "/keychain.key") {
    removeUnfinishedWrites(itemsPath_);
    removeUnfinishedWrites(keyPath_);
  }

  ReadResult read(const ItemName& name) override {
    const std::optional<QVariantMap> items = load();
    if (!items) return {.status = ReadStatus::Unreadable, .data = {}};
    if (!items->contains(itemKey(name))) return {};
    return {.status = ReadStatus::Found, .data = items->value(itemKey(name)).toByteArray()};
  }

  bool store(const ItemName& name, const QByteArray& data) override {
    std::optional<QVariantMap> items = load();
    if (!items) return false;
    items->insert(itemKey(name), data);
    return save(*items);
  }

  bool remove(const ItemName& name) override {
    std::optional<QVariantMap> items = load();
    return items && (items->remove(itemKey(name)) == 0 || save(*items));
  }

  bool removeGroup(Group group) override {
    std::optional<QVariantMap> items = load();
    const auto isInGroup = [group](QVariantMap::iterator item) {
      return item.key().startsWith(groupPrefix(group));
    };
    return items && (items->removeIf(isInGroup) == 0 || save(*items));
  }

 private:
  // Nullopt when the file exists and cannot be read.
  std::optional<QVariantMap> load() const {
    const ReadResult file = readWholeFile(itemsPath_);
    if (file.status == ReadStatus::Absent) return QVariantMap();
    const std::optional<QByteArray> plain = unseal(readWholeFile(keyPath_).data, file.data);
    const std::optional<QVariant> items = plain ? fromPropertyList(*plain) : std::nullopt;
    if (!items) return std::nullopt;
    return items->toMap();
  }

  bool save(const QVariantMap& items) const {
    const std::optional<QByteArray> key = loadOrMakeKey();
    const std::optional<QByteArray> plain = toPropertyList(items);
    if (!key || !plain) return false;
    const QByteArray file = seal(*key, *plain);
    return file.size() <= kMaxSmallFileSize && writeFileAtomically(itemsPath_, file);
  }

  std::optional<QByteArray> loadOrMakeKey() const {
    const ReadResult stored = readWholeFile(keyPath_);
    if (stored.data.size() == kKeySize) return stored.data;
    if (stored.status != ReadStatus::Absent) return std::nullopt;
    const QByteArray key = dataOf(randomBytes(kKeySize));
    if (!writeFileAtomically(keyPath_, key)) return std::nullopt;
    return key;
  }

  QString itemsPath_;
  QString keyPath_;
};

}  // namespace

std::unique_ptr<SecretStore> openEncryptedFile(const QString& folder) {
  return std::make_unique<EncryptedFileStore>(folder);
}

bool hasEncryptedFile(const QString& folder) {
  return QFileInfo::exists(itemsPath(folder));
}

}  // namespace zerb::platform::keychain
