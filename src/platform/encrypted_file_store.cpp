// The keychain's file: a mark, a nonce, an encrypted property list of groups of items, and the tag.

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QFileInfo>
#include <QUrl>
#include <optional>

#include "platform/property_list.h"
#include "platform/secret_store.h"

namespace zerb::platform::keychain {
namespace {

constexpr QByteArrayView kMark = "TSKC1";
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

unsigned char* raw(QByteArray& data) {
  return reinterpret_cast<unsigned char*>(data.data());
}

std::optional<QByteArray> randomData(int size) {
  QByteArray data(size, 0);
  if (RAND_bytes(raw(data), size) != 1) return std::nullopt;
  return data;
}

enum class Direction { Decrypt = 0, Encrypt = 1 };

// AES-256-GCM in place. Encrypting writes the tag; decrypting checks it.
bool applyCipher(Direction direction, QByteArray key, QByteArray nonce, QByteArray& data,
                 QByteArray& tag) {
  const bool encrypt = direction == Direction::Encrypt;
  const CipherContext owner(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EVP_CIPHER_CTX* context = owner.get();
  int length = 0;
  if (context == nullptr ||
      EVP_CipherInit_ex(context, EVP_aes_256_gcm(), nullptr, raw(key), raw(nonce), encrypt) != 1 ||
      EVP_CipherUpdate(context, raw(data), &length, raw(data), static_cast<int>(data.size())) !=
          1) {
    return false;
  }
  if (!encrypt && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, kTagSize, raw(tag)) != 1) {
    return false;
  }
  if (EVP_CipherFinal_ex(context, raw(data), &length) != 1) return false;
  return !encrypt || EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, kTagSize, raw(tag)) == 1;
}

std::optional<QByteArray> seal(const QByteArray& key, QByteArray data) {
  const std::optional<QByteArray> nonce = randomData(kNonceSize);
  QByteArray tag(kTagSize, 0);
  if (!nonce || !applyCipher(Direction::Encrypt, key, *nonce, data, tag)) return std::nullopt;
  return kMark.toByteArray() + *nonce + data + tag;
}

std::optional<QByteArray> unseal(const QByteArray& key, const QByteArray& file) {
  const qsizetype headSize = kMark.size() + kNonceSize;
  if (!file.startsWith(kMark) || file.size() <= headSize + kTagSize) return std::nullopt;
  QByteArray data = file.mid(headSize).chopped(kTagSize);
  QByteArray tag = file.right(kTagSize);
  const QByteArray nonce = file.mid(kMark.size(), kNonceSize);
  if (!applyCipher(Direction::Decrypt, key, nonce, data, tag)) return std::nullopt;
  return data;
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
      : itemsPath_(itemsPath(folder)), keyPath_(folder + "/keychain.key") {}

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
    const QByteArray key = readWholeFile(keyPath_).data;
    if (key.size() != kKeySize) return std::nullopt;
    const std::optional<QByteArray> plain = unseal(key, file.data);
    const std::optional<QVariant> items = plain ? fromPropertyList(*plain) : std::nullopt;
    if (!items) return std::nullopt;
    return items->toMap();
  }

  bool save(const QVariantMap& items) const {
    const std::optional<QByteArray> key = loadOrMakeKey();
    const std::optional<QByteArray> plain = toPropertyList(items);
    const std::optional<QByteArray> file = key && plain ? seal(*key, *plain) : std::nullopt;
    return file && file->size() <= kMaxSmallFileSize && writeFileAtomically(itemsPath_, *file);
  }

  std::optional<QByteArray> loadOrMakeKey() const {
    const ReadResult stored = readWholeFile(keyPath_);
    if (stored.data.size() == kKeySize) return stored.data;
    if (stored.status != ReadStatus::Absent) return std::nullopt;
    const std::optional<QByteArray> key = randomData(kKeySize);
    return key && writeFileAtomically(keyPath_, *key) ? key : std::nullopt;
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
