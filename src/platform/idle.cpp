/*
 * Asks the session bus to inhibit the screen saver and keeps the cookie that the reply brings,
 * which is needed to end the inhibition. Replies come later, so gDisabled holds the latest wish,
 * and takeCookie() checks it when the cookie arrives.
 */
#include "platform/idle.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <optional>

namespace zerb::platform {
namespace {

bool gDisabled = false;
bool gAwaitingCookie = false;
std::optional<uint> gCookie;

QDBusPendingCall callScreenSaver(const QString& method, const QVariantList& arguments) {
  const QString name = "org.freedesktop.ScreenSaver";
  QDBusMessage call =
      QDBusMessage::createMethodCall(name, "/org/freedesktop/ScreenSaver", name, method);
  call.setArguments(arguments);
  call.setAutoStartService(false);
  return QDBusConnection::sessionBus().asyncCall(call);
}

void releaseCookie() {
  if (gCookie) callScreenSaver("UnInhibit", {*gCookie});
  gCookie.reset();
}

void takeCookie(QDBusPendingCallWatcher* call) {
  call->deleteLater();
  gAwaitingCookie = false;
  const QDBusPendingReply<uint> reply = *call;
  if (reply.isValid()) gCookie = reply.value();
  // After on and then off before the reply, releaseCookie() had no cookie to send yet, so it is
  // given back here.
  if (!gDisabled) releaseCookie();
}

}  // namespace

void setIdleTimerDisabled(bool disabled) {
  gDisabled = disabled;
  if (!disabled) return releaseCookie();
  // On, off and on again before the first reply sends one Inhibit, whose cookie then serves the
  // last call.
  if (gCookie || gAwaitingCookie || !QDBusConnection::sessionBus().isConnected()) return;
  gAwaitingCookie = true;
  auto* call = new QDBusPendingCallWatcher(
      callScreenSaver("Inhibit", {"Tessaravund", "A remote session is open"}), qApp);
  QObject::connect(call, &QDBusPendingCallWatcher::finished, takeCookie);
}

bool isIdleTimerDisabled() {
  return gDisabled;
}

}  // namespace zerb::platform
