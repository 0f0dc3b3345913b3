// Small questions about the device, its network and the application. Any thread may ask.
#pragma once

#include <QString>

namespace zerb::ConnectionManagerHelper {

// The switch between the tablet's and the phone's layouts, tables and defaults.
bool isDeviceIPad();

// 0 no network, 1 a wired or wireless link, 2 mobile data: the values of gConnectedToNetwork.
int connectedToNetwork();

// The host's first IPv4 address; empty when it has none. Blocks for the look-up.
QString getIPAddressForHost(const QString& host);

// The address of the named interface, else the last one of any interface, else "127.0.0.1" or
// "00-00-00-00-00-00".
QString getIPAddress(const QString& interfaceName);
QString getMACAddress(const QString& interfaceName);

// One of those two for the device's main interface, as it was when first asked for.
QString getDeviceIPAddress(bool wantHardwareAddress);

// The device's name on the local network: "NAME.local".
QString get_iPhoneIPAddress();

// Whether text typed into the address bar is an address and not something to search for.
bool isURLValid(const QString& text);

QString getApplicationName();
QString getApplicationVersionNumber();

// The version and the copyright notice, on two lines.
QString getCopyrightTextForZerbButton();

}  // namespace zerb::ConnectionManagerHelper
