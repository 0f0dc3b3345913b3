// The device's own files: the Documents folder and everything below it. Paths are absolute unless
// called relative, which is to Documents, with or without a leading slash.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "agent/agent_replies.h"

namespace zerb::LocalFileManager {

// A download in progress is written into a file with this extension, which is kept out of the
// lists while the download runs. A finished file may have the same extension, and is listed.
inline constexpr char kPartialDownloadExtension[] = "download";
// Records whether the file at `path` is being written by a download. Any thread.
void setDownloadInProgress(const QString& path, bool inProgress);
bool isDownloadInProgress(const QString& path);

QString getDocumentPath();
QString getAbsolutePath(const QString& relativePath);

// Names.

// What follows the last slash or backslash of a path on the remote computer.
QString remoteFileName(const QString& remotePath);
// What follows the last dot of the last component; empty without one.
QString pathExtension(const QString& path);
// Whether `name` can only mean an entry of one folder: not empty, "." or "..", and no separator.
bool isPlainFileName(const QString& name);

// Listing. Hidden entries are left out, and packages such as Slides.key count as files.

bool isDirectory(const QString& path);
QStringList listFiles(const QString& relativeFolder);
QStringList listDirectories(const QString& relativeFolder);
// The header row of a folder's list.
ListRow getJsonTableViewHeaderDictionary(const QString& relativeFolder);
// Folders, then files. With a `filter`, only those whose name contains it, and folders with such
// an entry somewhere below them. A file's tag is its absolute path.
std::vector<ListRow> getJsonTableViewFileArray(const QString& relativeFolder,
                                               const QString& filter = {});

// Changing. Each is false when it failed.

// Writes UTF-16 with a byte-order mark, replacing what is there.
bool writeStringToFile(const QString& text, const QString& relativePath);
// Makes an empty file, or empties the one that is there.
bool createFileWithAbsolutePath(const QString& path);
// Removes a folder with its contents, and a link without its target.
bool deleteFileWithAbsolutePath(const QString& path);
// Refuses a name that is not plain, and never replaces anything.
bool renameFileWithAbsolutePath(const QString& path, const QString& newFilename);

// Mail.

bool canEmail();
// Opens the user's mail program on a draft with the file attached.
bool emailFile(const QString& path);

// Kinds, by extension and regardless of case.

bool isSupportedConnectionExtension(const QString& path);
bool isSupportedImageExtension(const QString& path);
bool isSupportedDocumentExtension(const QString& path);
bool isSupportedAudioExtension(const QString& path);
bool isSupportedVideoExtension(const QString& path);
bool isPlainTextExtension(const QString& path);
bool isMacSpecialDirectory(const QString& path);

// An existing file that is an image, a document or plain text.
bool isFilePreviewable(const QString& path);
bool isFilePrintable(const QString& path);
bool isFilePlayableMedia(const QString& path);
bool isFileConnectable(const QString& path);
// Whether another program handed it in.
bool isFileInInbox(const QString& path);
// Whether the remote computer is taken to be able to print it.
bool isRemoteFilePrintable(const QString& remotePath);

}  // namespace zerb::LocalFileManager
