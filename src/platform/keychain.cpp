#include "platform/keychain.h"

#include <QUuid>
#include <mutex>

#include "platform/profile.h"
#include "platform/secret_store.h"

namespace zerb::platform::keychain {
namespace {

// The profile's record holds one of these; the second is followed by the tag of its items.
constexpr char kFileRecord[] = "encrypted-file";
constexpr char kServiceRecord[] = "secret-service ";

std::mutex gMutex;

QString recordPath() {
  return dataFolder() + "/keychain.backend";
}

bool isUndecided() {
  return readWholeFile(recordPath()).status == ReadStatus::Absent;
}

bool decide() {
  if (hasEncryptedFile(dataFolder()) || !hasSecretService()) {
    return writeFileAtomically(recordPath(), kFileRecord);
  }
  const QByteArray profileId = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
  return writeFileAtomically(recordPath(), kServiceRecord + profileId);
}

// Null when the record is damaged or its store is out of reach. A profile without a record gets
// the file, which then is absent unless the record alone was lost.
std::unique_ptr<SecretStore> openStore() {
  const ReadResult record = readWholeFile(recordPath());
  const QByteArray text = record.data.trimmed();
  if (record.status == ReadStatus::Absent || text == kFileRecord) {
    return openEncryptedFile(dataFolder());
  }
  if (text.startsWith(kServiceRecord)) return openSecretService(text.mid(qstrlen(kServiceRecord)));
  return nullptr;
}

}  // namespace

ReadResult read(const ItemName& name) {
  const std::lock_guard lock(gMutex);
  const auto secrets = openStore();
  return secrets ? secrets->read(name) : ReadResult{.status = ReadStatus::Unreadable, .data = {}};
}

bool store(const ItemName& name, const QByteArray& data) {
  const std::lock_guard lock(gMutex);
  if (isUndecided() && !decide()) return false;
  const auto secrets = openStore();
  return secrets && secrets->store(name, data);
}

bool remove(const ItemName& name) {
  const std::lock_guard lock(gMutex);
  const auto secrets = openStore();
  return secrets && secrets->remove(name);
}

bool removeGroup(Group group) {
  const std::lock_guard lock(gMutex);
  const auto secrets = openStore();
  return secrets && secrets->removeGroup(group);
}

Backend backend() {
  const ReadResult record = readWholeFile(recordPath());
  if (record.data.startsWith(kServiceRecord)) return Backend::SecretService;
  return record.data.startsWith(kFileRecord) ? Backend::EncryptedFile : Backend::Undecided;
}

bool useEncryptedFile() {
  const std::lock_guard lock(gMutex);
  return isUndecided() && writeFileAtomically(recordPath(), kFileRecord);
}

}  // namespace zerb::platform::keychain
