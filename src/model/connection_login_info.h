// What starts a session, whether it comes from the list, a connection file or a broker.
#pragma once

#include <QSize>
#include <QString>

#include "desktop/connect_settings.h"

namespace zerb {

class UserConnectionEntry;

inline constexpr int kDefaultRdpPort = 3389;

constexpr bool isValidPort(int port) {
  return port >= 1 && port <= 65535;
}

struct ConnectionLoginInfo {
  QString host;
  QString username;
  QString password;
  int port = kDefaultRdpPort;
  QSize resolution{0, 0};    // Automatic when either side is 0.
  QString keyboardLanguage;  // Empty keeps the active layout.

  bool isVnc = false;
  bool isMac = false;
  bool isVMWareLogin = false;  // A broker opened this desktop.
  bool isAuto = false;         // A discovered computer, reached through the local proxy.
  // Which computer it is, where `host` names only a local proxy or tunnel.
  QString peer;
  // In that case also the "host:port" under which its certificate is checked and pinned.
  QString trustName;

  QString domain;
  QString gateway;
  QString shell;
  QString workingDirectory;
  bool nla = false;
  bool consoleMode = false;
  int disableWallpaper = kKeepPreference;
  int disableWindowDrag = kKeepPreference;
  int disableMenuAnimations = kKeepPreference;
  int disableThemes = kKeepPreference;
  int audioMode = kKeepPreference;

  // For an RDP or VNC entry. An empty port is the default one.
  static ConnectionLoginInfo fromEntry(const UserConnectionEntry& entry, const QString& password);
};

// Why a session start refuses `info`, as the message to show; empty when it can start. It names no
// computer, gives a port in the address or none that is one, or has a text too long to be sent
// whole. Nothing of a start that this refuses may be kept.
QString objectionToStart(const ConnectionLoginInfo& info);

}  // namespace zerb
