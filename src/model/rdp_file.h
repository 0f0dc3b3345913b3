// The .rdp connection file: lines of  name:type:value,  where the type is s (text) or i (integer).
// A line ends at a line feed, a carriage return, or the two together; no value holds either.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zerb {

// What a file does not give is empty or 0. Texts are kept whole.
struct RdpFileSettings {
  QString username;
  QString domain;
  QString fullAddress;
  QString workingDirectory;
  QString alternateShell;
  QString password;
  int serverPort = 0;
  int disableWallpaper = 0;
  int disableThemes = 0;
  int disableWindowDrag = 0;
  int disableMenuAnimations = 0;
  int desktopWidth = 0;
  int desktopHeight = 0;
  int audioMode = 0;
};

// The file's text, from UTF-8, Latin-1 or UTF-16 of either byte order, with or without a mark;
// nullopt when it is not text.
std::optional<QString> decodeRdpFile(const QByteArray& content);

// Whether the text has the name under which a file gives its computer.
bool mentionsFullAddress(const QString& text);

// Names are matched without regard to case, the last of a name wins, and other lines are ignored.
RdpFileSettings parseRdpFile(const QString& text);

// The file without the lines that name the password, in any letter case and after any white space
// or marks, whether parseRdpFile would take one from them or not. It is in the file's own encoding
// and mark, so never longer than it; the bytes unchanged when it has no such line.
// nullopt when decodeRdpFile finds no text in it, or would read the rest otherwise.
std::optional<QByteArray> withoutPassword(const QByteArray& content);

}  // namespace zerb
