// Stands in for the companion program on a user's computer: it signs in to the chat account,
// announces itself, and joins the connections that it is offered to local ports. Tests start it
// through support/companion.h, which also reads the lines that it prints.
//
//   companion KEY=VALUE...
//     server=PORT user=U password=P             the chat account, on 127.0.0.1
//     mac= name= rdp= vnc= version= compress=   the fields of its presence
//     channel:NAME=PORT                         where a virtual channel leads
//     relay-only=1

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <list>
#include <map>

#include "base/bounded_queue.h"
#include "base/text.h"
#include "p2p/orvane_p2p_client.h"
#include "support/ports.h"

namespace zerb {
namespace {

using Arguments = std::map<std::string, std::string>;

void say(const std::string& line) {
  std::puts(line.c_str());
  std::fflush(stdout);
}

uint16_t portOf(const std::string& text) {
  return parseNumber<uint16_t>(text).value_or(0);
}

// Copies bytes both ways between one peer connection and one local socket.
class Bridge {
 public:
  Bridge(p2p::ConnectionTable& connections, int id, UniqueFd socket)
      : connections_(connections),
        id_(id),
        socket_(std::move(socket)),
        toPeer_("to peer", [this](const StopSignal& stop) { copyToPeer(stop); }),
        toSocket_("to socket", [this](const StopSignal& stop) { copyToSocket(stop); }) {}
  ~Bridge() { fromPeer_.close(); }

  void onData(ByteSpan data) {
    connections_.pauseReceiving(id_, true);
    fromPeer_.push(toBytes(data));
  }

  void onClosed() {
    closed_ = true;
    fromPeer_.close();
  }

  bool finished() const { return toPeer_.finished() && toSocket_.finished(); }

 private:
  void copyToPeer(const StopSignal& stop) {
    Bytes buffer(64 * 1024);
    while (true) {
      const IoResult read = recvSome(socket_.get(), buffer, Deadline::never(), &stop);
      if (closed_) return;
      if (read.status != IoStatus::Ok ||
          !connections_.send(id_, ByteSpan(buffer).first(read.count)))
        return connections_.disconnect(id_);
    }
  }

  void copyToSocket(const StopSignal& stop) {
    while (const std::optional<Bytes> data = fromPeer_.pop()) {
      sendAll(socket_.get(), *data, Deadline::never(), &stop);
      if (!closed_) connections_.pauseReceiving(id_, false);
    }
    ::shutdown(socket_.get(), SHUT_RDWR);
  }

  p2p::ConnectionTable& connections_;
  const int id_;
  UniqueFd socket_;
  std::atomic<bool> closed_ = false;
  // More than one piece waits only when the connection ends and hands over its last bytes.
  BoundedQueue<Bytes> fromPeer_{256};
  Thread toPeer_;
  Thread toSocket_;
};

class Companion {
 public:
  explicit Companion(Arguments arguments) : arguments_(std::move(arguments)) {
    identity_ = {arguments_["mac"], arguments_["name"], arguments_["rdp"], arguments_["vnc"],
                 "," + arguments_["version"] + "," + arguments_["compress"]};
    p2p::OrvaneP2PClient::Settings settings{
        .user = arguments_["user"],
        .password = p2p::FormatCryptString(arguments_["password"]),
        .server = {"127.0.0.1", portOf(arguments_["server"])},
        .options = {.localAddresses = {"127.0.0.1"}, .relayOnly = arguments_["relay-only"] == "1"},
        .identity = identity_,
        .servesPort = std::bind_front(&Companion::servesPort, this)};
    const std::lock_guard lock(starting_);
    client_.emplace(
        std::move(settings),
        p2p::OrvaneP2PClient::Callbacks{.onStatus = std::bind_front(&Companion::onStatus, this),
                                        .onPresence = std::bind_front(&Companion::onPresence, this),
                                        .onData = std::bind_front(&Companion::onData, this)});
  }

  ~Companion() {
    client_->signOut();
    client_->waitUntilFinished(Deadline::never());
    bridges_.clear();
  }

 private:
  bool servesPort(int port) const {
    const bool announced = port == portOf(identity_.rdpPort) || port == portOf(identity_.vncPort);
    return announced && test::isListening(static_cast<uint16_t>(port));
  }

  void onPresence(const std::string& address, const std::string& text) {
    const bool own = text.starts_with("online," + identity_.clientInformation());
    if (own && !std::exchange(announced_, true)) say("address " + address);
  }

  void onStatus(int id, ControlId control, const ControlDetail& detail) {
    const std::lock_guard lock(starting_);
    if (control == ControlId::SignOn && detail.value != kSignOnOk) {
      say("signed-out " + std::to_string(detail.value));
      ::kill(::getpid(), SIGTERM);
    } else if (control == ControlId::IncomingDesktop) {
      bridge(id, static_cast<uint16_t>(detail.value));
      say("desktop " + std::to_string(detail.value));
    } else if (control == ControlId::IncomingChannel) {
      bridge(id, portOf(arguments_["channel:" + detail.text]));
      say("channel " + detail.text);
    } else if (const auto ended = open_.extract(id)) {
      if (ended.mapped()) ended.mapped()->onClosed();
      say("closed " + std::to_string(id));
    }
  }

  // With port 0 the connection stays open and its data is dropped.
  void bridge(int id, uint16_t port) {
    bridges_.remove_if([](const Bridge& bridge) { return bridge.finished(); });
    open_[id] = nullptr;
    if (port == 0) return;
    if (ConnectResult local = tcpConnect("127.0.0.1", port, 10s))
      open_[id] = &bridges_.emplace_back(client_->connections(), id, std::move(local.socket));
    else
      client_->connections().disconnect(id);
  }

  void onData(int id, ByteSpan data) {
    if (const auto found = open_.find(id); found != open_.end() && found->second)
      found->second->onData(data);
  }

  Arguments arguments_;
  p2p::DeviceIdentity identity_;
  bool announced_ = false;
  std::mutex starting_;  // keeps reports waiting until client_ is set
  std::optional<p2p::OrvaneP2PClient> client_;
  std::list<Bridge> bridges_;
  std::map<int, Bridge*> open_;
};

}  // namespace
}  // namespace zerb

int main(int argc, char** argv) {
  zerb::Arguments arguments;
  for (const std::string& argument : std::vector<std::string>(argv + 1, argv + argc)) {
    const size_t equals = argument.find('=');
    arguments[argument.substr(0, equals)] = argument.substr(equals + 1);
  }

  sigset_t endings;
  sigemptyset(&endings);
  sigaddset(&endings, SIGTERM);
  sigaddset(&endings, SIGINT);
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);

  const zerb::Companion companion(std::move(arguments));
  int received = 0;
  sigwait(&endings, &received);
}
