// The profile: the folders that hold one user's settings, secrets and documents. The getters may
// be called from any thread and give absolute paths without a trailing slash.
#pragma once

#include <QString>

namespace zerb::platform {

// Makes `folder` the profile, or the user's XDG folders when it is empty, and creates what is
// missing. The defaults, the keychain and the service addresses follow it. False when a folder
// cannot be made. Until it has been called the getters give the XDG folders.
bool openProfile(const QString& folder);

QString configFolder();     // Defaults, services.conf, pinned certificates.
QString dataFolder();       // The keychain's files, and Documents.
QString documentsFolder();  // Downloads and imported files.
QString inboxFolder();      // Documents/Inbox; made when the first file arrives.
QString picturesFolder();   // The photo album; made when the first picture is saved.

// Puts `content` in the inbox under `fileName`, or under a free name unless a file there already
// holds the same. Gives its path, or empty when it cannot be written.
QString keepInInbox(const QString& fileName, const QByteArray& content);

// Whether `path` lies below Documents once ".." and symbolic links have been resolved. False for
// a file that does not exist.
bool isInsideDocuments(const QString& path);

}  // namespace zerb::platform
