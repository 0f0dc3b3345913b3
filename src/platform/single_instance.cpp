#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QUrl>

#include "base/fd.h"
#include "platform/profile.h"

namespace zerb::platform {
namespace {

constexpr int kHandOverTimeoutMs = 10'000;
constexpr int kRetryPauseMs = 50;
constexpr qint64 kMaxMessageSize = 64 * 1024;

// A hand-over is one line, the percent-encoded reference, and is answered with an empty line.
bool handOver(QLocalSocket& socket, const QString& reference, const QDeadlineTimer& deadline) {
  socket.write(QUrl::toPercentEncoding(reference) + '\n');
  return socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
}

}  // namespace

struct SingleInstance::State {
  UniqueFd folder;  // The lock on it is the claim; the kernel lifts it however the process ends.
  QLocalServer server;
  HandOverHandler handler;

  // Going through the descriptor keeps the address short, however deep the profile lies.
  QString address() const { return QString("/proc/self/fd/%1/instance.socket").arg(folder.get()); }

  void listen() {
    QLocalServer::removeServer(address());
    if (server.listen(address())) {
      QFile::setPermissions(address(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [this] {
      while (QLocalSocket* peer = server.nextPendingConnection()) serve(peer);
    });
  }

  void serve(QLocalSocket* peer) {
    QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
      if (peer->bytesAvailable() > kMaxMessageSize) return peer->abort();
      if (!peer->canReadLine()) return;
      const QString reference = QUrl::fromPercentEncoding(peer->readLine().trimmed());
      peer->write("\n");
      peer->disconnectFromServer();
      if (handler) handler(reference);
    });
  }
};

SingleInstance::SingleInstance() : state_(std::make_unique<State>()) {}
SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::claim(const QString& launchReference) {
  const QByteArray folder = QFile::encodeName(dataFolder());
  state_->folder = UniqueFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (state_->folder.get() < 0) return Outcome::Failed;

  // The owner may be between locking and listening, or on its way out.
  for (const QDeadlineTimer deadline(kHandOverTimeoutMs); !deadline.hasExpired();) {
    if (::flock(state_->folder.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
      state_->listen();
      return Outcome::First;
    }
    QLocalSocket socket;
    socket.connectToServer(state_->address());
    if (socket.waitForConnected(kRetryPauseMs) && handOver(socket, launchReference, deadline)) {
      return Outcome::HandedOver;
    }
    QThread::msleep(kRetryPauseMs);
  }
  return Outcome::Failed;
}

void SingleInstance::setHandOverHandler(HandOverHandler handler) {
  state_->handler = std::move(handler);
}

}  // namespace zerb::platform
