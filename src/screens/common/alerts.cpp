/*
 * Puts up the standard alerts and runs a few checks that report failure through them. The
 * functions return once the alert is shown, without waiting for the user, so a result such as
 * false or an empty text tells the caller to stop. Button numbers follow the order in which the
 * titles are passed.
 */
#include "screens/common/alerts.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>

#include "model/device_queries.h"
#include "model/settings_access.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/sound.h"
#include "platform/strings.h"

namespace zerb::ConnectionManagerHelper {
namespace {

constexpr int kMinPasscodeLength = 6;

ui::Alert* makeCertificateAlert(const char* messageKey, const char* firstKey, const char* secondKey,
                                QObject* owner) {
  return new ui::Alert(localized("LABEL_FOR_ACCEPT_HOST_CERT"), localized(messageKey),
                       {localized(firstKey), localized(secondKey)}, owner);
}

// The time stamp is only as fine as a second, so a second picture within it gets " (2)", the next
// " (3)". Dots stand in the time because Windows allows no colon in file names.
QString freeSnapshotPath() {
  const QString stem = platform::picturesFolder() + "/Tessaravund " +
                       QDateTime::currentDateTime().toString("yyyy-MM-dd HH.mm.ss");
  QString path = stem + ".png";
  for (int number = 2; QFileInfo::exists(path); ++number) {
    path = stem + " (" + QString::number(number) + ").png";
  }
  return path;
}

}  // namespace

ui::Alert* showAlert(const QString& message) {
  return showAlert(getApplicationName(), message);
}

ui::Alert* showAlert(const QString& title, const QString& message) {
  auto* alert = new ui::Alert(title, message, {localized("LABEL_FOR_OK")});
  alert->show();
  return alert;
}

ui::Alert* showBadCertificateAlert(QObject* owner) {
  ui::Alert* alert = makeCertificateAlert("_BAD_CERTIFICATE_GLOBAL_SETTINGS_ALERT_MESSAGE",
                                          "LABEL_FOR_NO", "LABEL_FOR_YES", owner);
  alert->setTag(kBadCertificateAlertTag);
  // Makes No the default, so that accepting every certificate takes a deliberate choice.
  alert->setDefaultButtonIndex(0);
  alert->show();
  return alert;
}

ui::Alert* showBadCertificateAlertWithAcceptAndCancel(QObject* owner) {
  ui::Alert* alert = makeCertificateAlert("_BAD_CERTIFICATE_ALERT_MESSAGE", "LABEL_FOR_ACCEPT",
                                          "LABEL_FOR_CANCEL", owner);
  alert->setCancelButtonIndex(1);
  alert->show();
  return alert;
}

QString getErrorMessage(int code) {
  switch (code) {
    case kErrorNoBrokerDomain: return localized("Error_MSG_VMWareView_No_Domain_Specified");
    case kErrorNoBrokerDesktop: return localized("Error_MSG_VMWareView_No_Desktop_Specified");
    default: return {};
  }
}

// Accepting a passcode also records it, so call this once for each attempt: a second call with the
// same text fails. Refused passcodes are not recorded. Only the last one is remembered, so after
// 111111 and then 222222, 111111 passes again.
bool checkRSA_PIN(const QString& passcode) {
  static QString lastAccepted;
  if (passcode.isEmpty()) return false;
  if (passcode.size() < kMinPasscodeLength) {
    showAlert(localized("ERROR_SHORT_PASCODE", {QString::number(kMinPasscodeLength)}));
    return false;
  }
  if (passcode == lastAccepted) {
    showAlert(localized("RSA_USED_PASSCODE_MESSAGE"));
    return false;
  }
  lastAccepted = passcode;
  return true;
}

QString getAndCheckIPAddressForHost(const QString& host) {
  // An empty host is not looked up, and gets its own message below.
  const QString address = host.isEmpty() ? QString() : getIPAddressForHost(host);
  if (address.isEmpty()) {
    showAlert(
        localized(host.isEmpty() ? "ERROR_FOR_HOST_IS_NULL" : "ERROR_FOR_IP_ADDRESS_NOT_RESOLVED"));
  }
  return address;
}

QString saveCGContextToPhotoAlbum(const QImage& desktop) {
  if (getSettingsBool(setting::kSoundEffects)) makeCameraShutterSoundEffect();
  const QString path = freeSnapshotPath();
  QBuffer picture;
  // The picture is encoded in memory first, so a failed encoding, as of a null image, touches no
  // file. QImage opens the buffer itself. Failure of either step gives the same alert.
  const bool saved =
      desktop.save(&picture, "PNG") && platform::writeFileAtomically(path, picture.data());
  showAlert(saved ? localized("SNAPSHOT_COMPLETION_ALERT")
                  : localized("SNAPSHOT_FAILED_ALERT", {platform::picturesFolder()}));
  return saved ? path : QString();
}

void makeCameraShutterSoundEffect() {
  platform::playShortSound("CameraShutter");
}

}  // namespace zerb::ConnectionManagerHelper
