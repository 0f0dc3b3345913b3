// What the file screens offer for an item: the kinds of items, and each kind's options in order.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "agent/agent_replies.h"

namespace zerb {

enum class FileOption {
  Delete = 1,
  Rename = 2,
  Email = 3,
  Print = 4,
  Save = 5,
  OpenWith = 6,
  Preview = 7,
  OpenConnection = 8,
  Play = 9,
  SaveOriginal = 11,
  LocalEmail = 12,  // download, then e-mail; no kind offers it
  LocalPrint = 13,  // download, then print; no kind offers it
  Pause = 14,
  Continue = 15,
  Cancel = 16,
  RemotePrint = 17,
};

// "Shown" is the same file on the preview screen; "home" is in the home tab's list.
enum class FileKind {
  Printable,
  PrintableShown,
  Previewable,
  PreviewableShown,
  Connection,
  ConnectionShown,
  HomeInbox,
  HomeInboxShown,
  Inbox,
  InboxShown,
  OtherLocal,
  Playable,
  RemoteMedia,
  RemotePrintable,
  OtherRemote,
  ActiveDownload,
  WaitingDownload,
  PausedDownload,
};

namespace FileBrowserHelper {

FileKind kindOfListedFile(const QString& path, bool inHomeList);
FileKind kindOfShownFile(const QString& path, bool inHomeList);
FileKind kindOfRemoteRow(const ListRow& row);

const std::vector<FileOption>& getFileOptions(FileKind kind);
// The labels of the kind's options, in the same order.
QStringList getFileOptionStrings(FileKind kind);

}  // namespace FileBrowserHelper
}  // namespace zerb
