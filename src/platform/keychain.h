// The keychain: the profile's secrets, each named by a service and an account. They live in the
// desktop's Secret Service or, where there is none, in an encrypted file. A profile settles on one
// of the two when it first stores something, and stays with it. Any thread may use it.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/files.h"

namespace zerb::platform::keychain {

// Items of different groups never collide, whatever their service and account.
enum class Group {
  Application,     // Items whose names the program fixes.
  SessionPassword  // Items named after a host and a user, which may come from outside.
};

struct ItemName {
  QString service;
  QString account;
  Group group = Group::Application;
};

// Unreadable when the keychain is locked, out of reach or damaged.
ReadResult read(const ItemName& name);

// Adds the item or replaces it in one step. On failure the old one stays; a damaged keychain is
// never written to.
bool store(const ItemName& name, const QByteArray& data);

// True when the item, or every item of the group, is gone afterwards.
bool remove(const ItemName& name);
bool removeGroup(Group group);

enum class Backend { Undecided, SecretService, EncryptedFile };

// What the profile has settled on.
Backend backend();

// Settles an undecided profile on the encrypted file without looking for a Secret Service.
bool useEncryptedFile();

}  // namespace zerb::platform::keychain
