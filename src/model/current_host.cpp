#include "model/current_host.h"

#include "desktop/keyboard_layouts.h"

namespace zerb {

void setCurrentHost(const ConnectionLoginInfo& info) {
  gHostAddress = info.host;
  gHostUsername = info.username;
  gHostPassword = info.password;
  gHostPortNumber = info.port;
  gHostPeer = info.peer;
  gUserSelectedResolution = info.resolution;
  isGHostVnc = info.isVnc;
  isGHostMac = info.isMac;
  isGHostVMWareViewStyle = info.isVMWareLogin;
  if (!info.keyboardLanguage.isEmpty()) {
    setLanguage(info.keyboardLanguage.toStdString());
    gHostKeyboardLanguage = info.keyboardLanguage;
  }

  gConsoleModeEnabled = info.consoleMode;
  TestConnect = {
      .domain = info.domain.toStdString(),
      .gatewayHost = info.gateway.toStdString(),
      .workingDirectory = info.workingDirectory.toStdString(),
      .alternateShell = info.shell.toStdString(),
      .disableWallpaper = info.disableWallpaper,
      .disableWindowDrag = info.disableWindowDrag,
      .disableMenuAnimations = info.disableMenuAnimations,
      .disableThemes = info.disableThemes,
      .audioMode = info.audioMode,
      .nla = info.nla,
      .peerToPeer = info.isAuto,
      .trustName = info.trustName.toStdString(),
  };
}

bool isAnotherComputer(const ConnectionLoginInfo& info) {
  const bool isSame = info.host == gHostAddress && info.username == gHostUsername &&
                      info.port == gHostPortNumber && info.peer == gHostPeer &&
                      info.isVnc == isGHostVnc;
  return !gHostAddress.isEmpty() && !isSame;
}

void clearCurrentHost() {
  setCurrentHost({});
  gHostKeyboardLanguage.clear();
}

}  // namespace zerb
