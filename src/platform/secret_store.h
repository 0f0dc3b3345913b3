// The two places where the keychain can keep its items. Only keychain.cpp chooses between them.
#pragma once

#include <memory>

#include "platform/keychain.h"

namespace zerb::platform::keychain {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual ReadResult read(const ItemName& name) = 0;
  virtual bool store(const ItemName& name, const QByteArray& data) = 0;
  virtual bool remove(const ItemName& name) = 0;
  virtual bool removeGroup(Group group) = 0;
};

// The name under which a group is stored.
inline const char* groupName(Group group) {
  return group == Group::Application ? "application" : "session-password";
}

// The AES-GCM file in `folder`, with its key beside it.
std::unique_ptr<SecretStore> openEncryptedFile(const QString& folder);
bool hasEncryptedFile(const QString& folder);

// The items tagged with `profileId` in the Secret Service; null when it cannot be reached.
std::unique_ptr<SecretStore> openSecretService(const QByteArray& profileId);

// Whether there is a Secret Service with a default collection to store items in.
bool hasSecretService();

}  // namespace zerb::platform::keychain
