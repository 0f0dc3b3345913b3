#include "model/connection_import.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include "base/clock.h"
#include "desktop/surface.h"
#include "model/user_connection_entry.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace zerb::ConnectionManagerHelper {
namespace {

constexpr qint64 kMaxFileSize = 1024 * 1024;
constexpr auto kFetchTimeout = 60s;
constexpr int kMinDesktopSide = 200;
constexpr QLatin1String kOwnScheme("tessaravund:");
constexpr QLatin1String kDocuments("Documents/");

// The scheme ends at the first colon and is compared in any letter case; "files:" is another.
bool isFileUrl(const QString& reference) {
  return reference.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// No name holds a NUL, which the file system would take for the end of a shorter path: such a
// path names no file at all.
bool mayNameAFile(const QString& path) {
  return !path.contains(QChar(u'\0'));
}

bool namesFileInDocuments(const QString& path) {
  return mayNameAFile(path) && platform::isInsideDocuments(path);
}

// Empty unless the reference names a file that really lies below Documents.
QString localPath(const QString& reference) {
  // A path is taken as it is spelt: a percent sign in it belongs to a name, and any other
  // "Documents" folder is another one.
  if (reference.startsWith('/')) return namesFileInDocuments(reference) ? reference : QString();
  if (!isFileUrl(reference) || platform::holdsNul(reference)) return {};
  // A file URL is decoded once. It may also come from a program that names our file by where it
  // keeps it.
  const QString path = platform::pathOfFileUrl(QUrl(reference));
  if (path.startsWith('/') && namesFileInDocuments(path)) return path;
  const qsizetype position = reference.indexOf(kDocuments);
  if (position < 0) return {};
  const QByteArray relative = reference.mid(position + kDocuments.size()).toUtf8();
  const QString inside = platform::documentsFolder() + '/' + QUrl::fromPercentEncoding(relative);
  return namesFileInDocuments(inside) ? inside : QString();
}

// The loader refuses whatever does not come out as http or https.
QUrl remoteUrl(const QString& reference) {
  if (!reference.startsWith(kOwnScheme, Qt::CaseInsensitive)) return reference;
  const QString remainder = reference.mid(kOwnScheme.size());
  return QUrl(remainder).scheme().isEmpty() ? "http:" + remainder : remainder;
}

// The passwords taken out of the copies made in this run, by the copy's canonical path. They live
// in memory only; the keychain keeps the one of a session that ran.
QHash<QString, QString>& passwordsOfCopies() {
  static QHash<QString, QString> passwords;
  return passwords;
}

// What a local file with this content gives, or nullopt when the list refuses it.
std::optional<RdpFileSettings> acceptedLocalFile(const QByteArray& content) {
  const auto text = decodeRdpFile(content);
  if (!text || !mentionsFullAddress(*text)) return std::nullopt;
  RdpFileSettings file = parseRdpFile(*text);
  return loginInfoFromRdpFile(file) ? std::optional(std::move(file)) : std::nullopt;
}

std::optional<ConnectionLoginInfo> readLocal(const QString& reference) {
  const QString path = localPath(reference);
  if (path.isEmpty()) return std::nullopt;
  std::optional<RdpFileSettings> file =
      acceptedLocalFile(platform::readWholeFile(path, kMaxFileSize).data);
  if (!file) return std::nullopt;
  if (file->password.isEmpty()) {
    file->password = passwordsOfCopies().value(QFileInfo(path).canonicalFilePath());
  }
  return loginInfoFromRdpFile(*file);
}

std::optional<ConnectionLoginInfo> readFetched(const platform::UrlResponse& response) {
  const auto text = response.succeeded() ? decodeRdpFile(response.body) : std::nullopt;
  return text ? loginInfoFromRdpFile(parseRdpFile(*text)) : std::nullopt;
}

QSize desktopSize(const RdpFileSettings& file) {
  const auto isSensible = [](int side) {
    return side >= kMinDesktopSide && side <= kMaxSurfaceSide;
  };
  if (isSensible(file.desktopWidth) && isSensible(file.desktopHeight)) {
    return {file.desktopWidth, file.desktopHeight};
  }
  // The session then fits the window, as it does for a saved computer of automatic size.
  return {0, 0};
}

}  // namespace

bool isRemoteReference(const QString& reference) {
  return !reference.startsWith('/') && !isFileUrl(reference);
}

void getUrlParams(const QString& reference, platform::UrlLoader& loader, ImportCompletion done) {
  loader.cancel();
  if (!isRemoteReference(reference)) return done(readLocal(reference));
  loader.load({.url = remoteUrl(reference), .timeout = kFetchTimeout, .maxSize = kMaxFileSize},
              [done](const platform::UrlResponse& response) { done(readFetched(response)); });
}

ImportedFile importConnectionFile(const QString& path) {
  if (!mayNameAFile(path)) return {};
  if (platform::isInsideDocuments(path)) return {.path = QFileInfo(path).absoluteFilePath()};
  const QByteArray content = platform::readWholeFile(path, kMaxFileSize).data;
  const std::optional<RdpFileSettings> file = acceptedLocalFile(content);
  if (!file) return {};
  if (QString objection = objectionToStart(*loginInfoFromRdpFile(*file)); !objection.isEmpty()) {
    return {.objection = std::move(objection)};
  }
  // The copy is what the list then opens, so it must pass without the password lines too.
  const std::optional<QByteArray> kept = withoutPassword(content);
  if (!kept || !acceptedLocalFile(*kept)) return {};
  ImportedFile imported{.path = platform::keepInInbox(QFileInfo(path).fileName(), *kept)};
  if (!imported.path.isEmpty())
    passwordsOfCopies().insert(QFileInfo(imported.path).canonicalFilePath(), file->password);
  return imported;
}

std::optional<ConnectionLoginInfo> loginInfoFromRdpFile(const RdpFileSettings& file) {
  const int port = file.serverPort == 0 ? kDefaultRdpPort : file.serverPort;
  if (!isValidPort(port)) return std::nullopt;
  return ConnectionLoginInfo{
      .host = file.fullAddress,
      .username = file.username,
      .password = file.password,
      .port = port,
      .resolution = desktopSize(file),
      .keyboardLanguage = kDefaultKeyboardLanguage,
      .domain = file.domain,
      .shell = file.alternateShell,
      .workingDirectory = file.workingDirectory,
      .disableWallpaper = file.disableWallpaper,
      .disableWindowDrag = file.disableWindowDrag,
      .disableMenuAnimations = file.disableMenuAnimations,
      .disableThemes = file.disableThemes,
      .audioMode = file.audioMode,
  };
}

}  // namespace zerb::ConnectionManagerHelper
