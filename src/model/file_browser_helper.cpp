#include "model/file_browser_helper.h"

#include <map>

#include "model/local_file_manager.h"
#include "platform/strings.h"

namespace zerb::FileBrowserHelper {
namespace {

using enum FileOption;

const std::map<FileOption, const char*> kLabelKeys = {
    {Delete, "FILE_BROWSER_OPTION_DELETE"},
    {Rename, "FILE_BROWSER_OPTION_RENAME"},
    {Email, "FILE_BROWSER_OPTION_EMAIL"},
    {Print, "FILE_BROWSER_OPTION_PRINT"},
    {Save, "FILE_BROWSER_OPTION_SAVE"},
    {OpenWith, "FILE_BROWSER_OPTION_OPEN_IN"},
    {Preview, "FILE_BROWSER_OPTION_PREVIEW"},
    {OpenConnection, "FILE_BROWSER_OPTION_OPEN_CONNECTION"},
    {Play, "FILE_BROWSER_OPTION_PLAY"},
    {SaveOriginal, "FILE_BROWSER_OPTION_SAVE"},
    {LocalEmail, "FILE_BROWSER_OPTION_LOCAL_EMAIL"},
    {LocalPrint, "FILE_BROWSER_OPTION_LOCAL_PRINT"},
    {Pause, "FILE_BROWSER_OPTION_PAUSE"},
    {Continue, "FILE_BROWSER_OPTION_CONTINUE"},
    {Cancel, "FILE_BROWSER_OPTION_REMOVE"},
    {RemotePrint, "FILE_BROWSER_OPTION_REMOTE_PRINT"},
};

const std::map<FileKind, std::vector<FileOption>> kOptions = {
    {FileKind::Printable, {Email, Delete, Rename, OpenWith, Preview, Print}},
    {FileKind::PrintableShown, {Email, Delete, Rename, OpenWith, Print}},
    {FileKind::Previewable, {Email, Delete, Rename, OpenWith, Preview}},
    {FileKind::PreviewableShown, {Email, Delete, Rename, OpenWith}},
    {FileKind::Connection, {OpenConnection, Email, Delete, Rename, Preview, OpenWith}},
    {FileKind::ConnectionShown, {OpenConnection, Email, Delete, Rename, OpenWith}},
    {FileKind::HomeInbox, {OpenConnection, Email, Delete, Preview, OpenWith}},
    {FileKind::HomeInboxShown, {OpenConnection, Email, Delete, OpenWith}},
    {FileKind::Inbox, {Email, Delete, Preview, OpenWith}},
    {FileKind::InboxShown, {Email, Delete, OpenWith}},
    {FileKind::OtherLocal, {Email, Delete, Rename, OpenWith}},
    {FileKind::Playable, {Email, Delete, Rename, OpenWith, Play}},
    {FileKind::RemoteMedia, {SaveOriginal}},
    {FileKind::RemotePrintable, {Save, RemotePrint}},
    {FileKind::OtherRemote, {Save}},
    {FileKind::ActiveDownload, {Pause, Cancel}},
    {FileKind::WaitingDownload, {Cancel}},
    {FileKind::PausedDownload, {Continue, Cancel}},
};

}  // namespace

FileKind kindOfListedFile(const QString& path, bool inHomeList) {
  using namespace LocalFileManager;
  if (isFileInInbox(path)) return inHomeList ? FileKind::HomeInbox : FileKind::Inbox;
  if (inHomeList && isFileConnectable(path)) return FileKind::Connection;
  if (isFilePrintable(path)) return FileKind::Printable;
  if (isFilePreviewable(path)) return FileKind::Previewable;
  return isFilePlayableMedia(path) ? FileKind::Playable : FileKind::OtherLocal;
}

FileKind kindOfShownFile(const QString& path, bool inHomeList) {
  switch (kindOfListedFile(path, inHomeList)) {
    case FileKind::HomeInbox: return FileKind::HomeInboxShown;
    case FileKind::Inbox: return FileKind::InboxShown;
    case FileKind::Connection: return FileKind::ConnectionShown;
    case FileKind::Printable: return FileKind::PrintableShown;
    default: return FileKind::PreviewableShown;
  }
}

FileKind kindOfRemoteRow(const ListRow& row) {
  if (row.streamable) return FileKind::RemoteMedia;
  const QString tag = QString::fromStdString(row.tag.value_or(""));
  return LocalFileManager::isRemoteFilePrintable(tag) ? FileKind::RemotePrintable
                                                      : FileKind::OtherRemote;
}

const std::vector<FileOption>& getFileOptions(FileKind kind) {
  return kOptions.at(kind);
}

QStringList getFileOptionStrings(FileKind kind) {
  QStringList labels;
  for (const FileOption option : getFileOptions(kind)) labels << localized(kLabelKeys.at(option));
  return labels;
}

}  // namespace zerb::FileBrowserHelper
