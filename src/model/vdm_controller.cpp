#include "model/vdm_controller.h"

#include "base/thread.h"
#include "broker/broker_session.h"
#include "model/settings_access.h"
#include "platform/main_thread.h"
#include "platform/strings.h"

namespace zerb {
namespace {

using broker::ViewBrokerSession;
using broker::ViewResult;

broker::BrokerSettings settingsFor(const UserConnectionEntry& entry, const QString& password) {
  const bool secure = entry.flag(entry_key::kSecureConnection);
  const QString port = entry[entry_key::kPort].trimmed();
  QString url = entry[entry_key::kBrokerHost].trimmed();
  if (!port.isEmpty()) url += ":" + port;
  if (secure && !url.startsWith("https://", Qt::CaseInsensitive)) url.prepend("https://");
  return {
      .url = url.toStdString(),
      .secure = secure,
      .acceptAnyCertificate = ConnectionManagerHelper::isAcceptingInvalidCertificate(),
      .credentials = {
          .user = entry[entry_key::kUsername].toStdString(),
          .password = (password.isEmpty() ? entry[entry_key::kPassword] : password).toStdString(),
          .domain = entry[entry_key::kBrokerDomain].toStdString()}};
}

QStringList toQt(const std::vector<std::string>& names) {
  QStringList list;
  for (const std::string& name : names) list.append(QString::fromStdString(name));
  return list;
}

ConnectionLoginInfo loginInfoOf(const ViewBrokerSession& session, QSize resolution) {
  const broker::ViewDesktopConnection& connection = session.connection();
  const QString destination = QString::fromStdString(session.tunnelDestination());
  return {.host = QString::fromStdString(connection.address),
          .username = QString::fromStdString(connection.user),
          .password = QString::fromStdString(connection.password),
          .port = connection.port,
          .resolution = resolution,
          .isVMWareLogin = true,
          .peer = destination,
          .trustName = destination,
          .domain = QString::fromStdString(connection.domain),
          // A tunnel's listener may take one connection only, so the first must offer all we can.
          .nla = !connection.password.empty()};
}

}  // namespace

// Everything that a worker touches is in here and goes with it, so an abandoned transaction can
// neither disturb the next one nor be heard from again.
struct VDMController::Transaction {
  // Worker thread: what is left to do once only the password is wanted.
  ViewResult signOn(const StopSignal& stop) const {
    using Purpose = ViewBrokerSession::Purpose;
    if (type == BrokerTransaction::DomainList) return ViewResult::Ok;
    if (type == BrokerTransaction::DesktopList) {
      return session->view_signon(Purpose::ListDesktops, stop);
    }
    const ViewResult result = session->view_signon(Purpose::Connect, stop);
    return result == ViewResult::Ok ? session->view_getHostByName(desktopName, stop) : result;
  }

  BrokerTransaction type;
  std::string desktopName;
  QSize resolution;
  std::unique_ptr<ViewBrokerSession> session;
  platform::MainThreadLine line;
  std::unique_ptr<Thread> worker;  // null while a prompt is up
};

struct VDMController::Logout {
  std::unique_ptr<ViewBrokerSession> session;
  platform::MainThreadLine line;
  std::unique_ptr<Thread> worker;
};

VDMController::VDMController() = default;
VDMController::~VDMController() = default;

void VDMController::initiateVMWareViewTransaction(const UserConnectionEntry& entry,
                                                  BrokerTransaction type, const QString& password) {
  cancelViewOperation();
  transaction_ = std::make_unique<Transaction>();
  transaction_->type = type;
  transaction_->desktopName = entry[entry_key::kBrokerDesktop].toStdString();
  transaction_->resolution = entry.resolution();
  transaction_->session = std::make_unique<ViewBrokerSession>(settingsFor(entry, password));
  startWorker(&ViewBrokerSession::view_init);
}

void VDMController::supplyRSAPasscode(const QString& passcode) {
  startWorker([code = passcode.toStdString()](ViewBrokerSession& session, const StopSignal& stop) {
    return session.view_securid_login(code, stop);
  });
}

void VDMController::supplyRSANextToken(const QString& token) {
  startWorker([code = token.toStdString()](ViewBrokerSession& session, const StopSignal& stop) {
    return session.submitNextToken(code, stop);
  });
}

void VDMController::cancelViewOperation() {
  transaction_.reset();
}

void VDMController::startWorker(Opening opening) {
  if (!transaction_ || transaction_->worker) return;
  Transaction& transaction = *transaction_;
  const auto body = [this, &transaction, opening = std::move(opening)](const StopSignal& stop) {
    ViewResult result = opening(*transaction.session, stop);
    if (result == ViewResult::Ok) result = transaction.signOn(stop);
    transaction.line.post([this, result] { report(result); });
  };
  transaction.worker = std::make_unique<Thread>("broker", body);
}

// The delegate may start or cancel a transaction from inside any of these calls.
void VDMController::report(ViewResult result) {
  transaction_->worker.reset();
  VDMControllerDelegate* listener = delegate();
  if (!listener) return cancelViewOperation();
  if (result == ViewResult::NeedsPasscode) return listener->vdmControllerNeedsRSAPasscode();
  if (result == ViewResult::NeedsNextToken) return listener->vdmControllerNeedsRSANextToken();

  const std::unique_ptr<Transaction> done = std::move(transaction_);
  if (result == ViewResult::Ok) {
    reportSuccess(*done, *listener);
  } else if (result == ViewResult::Untrusted) {
    listener->vdmControllerDidFindInvalidCertificate();
  } else {
    const QString message = QString::fromStdString(done->session->message());
    listener->vdmControllerConnectionFailed(
        result == ViewResult::Unreachable ? localized("BROKER_UNREACHABLE", {message}) : message);
  }
}

void VDMController::reportSuccess(Transaction& done, VDMControllerDelegate& listener) {
  switch (done.type) {
    case BrokerTransaction::DomainList:
      return listener.vdmControllerDidReceiveDomainList(toQt(done.session->domains()));
    case BrokerTransaction::DesktopList:
      return listener.vdmControllerDidReceiveDesktopList(toQt(done.session->desktopNames()));
    case BrokerTransaction::DesktopConnection:
      viewShutdown();  // The new desktop replaces the last one.
      desktopSession_ = std::move(done.session);
      return listener.vdmControllerDidRetrieveLoginInfo(
          loginInfoOf(*desktopSession_, done.resolution));
  }
}

void VDMController::viewShutdown() {
  if (!desktopSession_) return;
  const auto logout = logouts_.emplace(logouts_.end());
  logout->session = std::move(desktopSession_);
  logout->worker =
      std::make_unique<Thread>("broker logout", [this, logout](const StopSignal& stop) {
        logout->session->view_logout(stop);
        logout->line.post([this, logout] { logouts_.erase(logout); });
      });
}

}  // namespace zerb
