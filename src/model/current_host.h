// The computer of the session being opened; it stays until the next session start. The texts and
// the size belong to the main thread, which copies what a protocol thread needs.
#pragma once

#include <QSize>
#include <QString>
#include <atomic>

#include "model/connection_login_info.h"

namespace zerb {

inline QString gHostAddress;  // Empty: there is no session to open.
inline QString gHostUsername;
inline QString gHostPassword;
inline int gHostPortNumber = kDefaultRdpPort;
inline QString gHostKeyboardLanguage;
inline QString gHostPeer;                    // See ConnectionLoginInfo::peer.
inline QSize gUserSelectedResolution{0, 0};  // Automatic when either side is 0.

inline std::atomic<bool> isGHostVnc = false;
inline std::atomic<bool> isGHostMac = false;
// A broker opened the desktop, so it cannot simply be connected to again.
inline std::atomic<bool> isGHostVMWareViewStyle = false;

// Makes `info` the current host: the globals above, the keyboard layout, the console mode, and all
// of TestConnect but the host, user, password and size, which the remote view fills in.
void setCurrentHost(const ConnectionLoginInfo& info);

// Whether there is a current host and `info` names another computer or user.
bool isAnotherComputer(const ConnectionLoginInfo& info);

// Back to the state at launch.
void clearCurrentHost();

}  // namespace zerb
