// The application's standard alerts, and the checks that answer with one. Main thread only.
#pragma once

#include <QString>

#include "ui/alert.h"

class QImage;

namespace zerb::ConnectionManagerHelper {

// A message with one OK button, under the application's name or a title of its own.
ui::Alert* showAlert(const QString& message);
ui::Alert* showAlert(const QString& title, const QString& message);

inline constexpr int kBadCertificateAlertTag = 4444;

// Asks whether to accept every invalid broker certificate from now on: button 0 No, 1 Yes.
ui::Alert* showBadCertificateAlert(QObject* owner);
// Asks about one certificate: button 0 Accept, 1 Cancel.
ui::Alert* showBadCertificateAlertWithAcceptAndCancel(QObject* owner);

inline constexpr int kErrorNoBrokerDomain = 1001;
inline constexpr int kErrorNoBrokerDesktop = 1002;

// The text for one of the codes above; empty for any other.
QString getErrorMessage(int code);

// Whether a token passcode is worth sending: long enough, and not the one accepted last. Says why
// not, unless it is empty.
bool checkRSA_PIN(const QString& passcode);

// getIPAddressForHost, with an alert when there is no address.
QString getAndCheckIPAddressForHost(const QString& host);

// Saves the remote screen to the photo album, with the shutter sound if sound effects are on, and
// tells the user how that went. Gives the file's path, or an empty text on failure.
QString saveCGContextToPhotoAlbum(const QImage& desktop);
void makeCameraShutterSoundEffect();

}  // namespace zerb::ConnectionManagerHelper
