#include "broker/tunnel_ports.h"

#include <algorithm>

#include "base/log.h"
#include "base/socket.h"
#include "crypto/primitives.h"

namespace zerb::broker {
namespace {

constexpr int64_t kAnyPort = -1;
constexpr int64_t kNoPort = -1;
constexpr uint16_t kFirstChosenPort = 20000;
constexpr uint16_t kChosenPorts = 10000;
constexpr int kPortAttempts = 11;
constexpr size_t kMaxListeners = 64;
constexpr size_t kMaxChannels = 256;
constexpr size_t kReadSize = 64 * 1024;

UniqueFd new_proxy_server(int64_t requestedPort) {
  if (requestedPort >= 0 && requestedPort <= UINT16_MAX) {
    return listenLoopback(static_cast<uint16_t>(requestedPort));
  }
  UniqueFd socket;
  for (int attempt = 0; requestedPort == kAnyPort && !socket && attempt < kPortAttempts;
       ++attempt) {
    socket = listenLoopback(kFirstChosenPort + randomU32() % kChosenPorts);
  }
  return socket;
}

// Returns what the socket did not take. A program that has gone takes everything; its end is
// noticed by reading.
ByteSpan deliver(int socket, ByteSpan data) {
  const IoResult result = sendSome(socket, data, 0s);
  const bool alive = result.status == IoStatus::Ok || result.status == IoStatus::TimedOut;
  return alive ? data.subspan(result.count) : ByteSpan();
}

}  // namespace

TunnelPorts::TunnelPorts(TunnelProtocol& protocol, ListeningHandler onListening)
    : protocol_(protocol), onListening_(std::move(onListening)), readBuffer_(kReadSize) {}

TunnelPorts::Listener TunnelPorts::findListener(const std::string& portName) {
  return std::ranges::find(listeners_, portName, &tunnel_listener::portName);
}

TunnelPorts::Channel TunnelPorts::findChannel(std::optional<int64_t> id) {
  return std::ranges::find(channels_, id.value_or(0), &tunnel_channel::id);
}

bool TunnelPorts::handleMessage(const std::string& name, const PropertyList& properties) {
  if (name == "listen-rq") {
    TPListenRequestCb(properties);
  } else if (name == "raise-rp") {
    TPRaiseReplyCb(properties);
  } else if (name == "lower") {
    tunnel_close_channel(findChannel(properties.number("chanID=I")));
  } else if (name == "unlisten-rq") {
    TPUnlistenRequestCb(properties);
  } else {
    return false;
  }
  return true;
}

void TunnelPorts::TPListenRequestCb(const PropertyList& request) {
  const auto clientPort = request.number("clientPort=I");
  const auto serverPort = request.number("serverPort=I");
  const auto maxConnections = request.number("maxConnections=I");
  const auto serverHost = request.text("serverHost=S");
  const auto portName = request.text("portName=S");
  const auto cid = request.number("cid=I");
  if (!clientPort || !serverPort || !maxConnections || !serverHost || !portName || !cid) return;

  int64_t port = kNoPort;
  if (listeners_.size() < kMaxListeners) {
    listeners_.push_back({*portName, maxConnections == 1, new_proxy_server(*clientPort)});
    if (const UniqueFd& socket = listeners_.back().socket) {
      port = localPort(socket.get());
      onListening_(static_cast<uint16_t>(port), *serverHost + ":" + std::to_string(*serverPort));
    }
  }
  // The host is only echoed: whatever the server names, the listener stays on loopback.
  const std::string clientHost = request.text("clientHost=S").value_or("127.0.0.1");
  protocol_.tunnel_send_msg("listen-rp", PropertyList()
                                             .addNumber("cid=I", *cid)
                                             .addText("portName=S", *portName)
                                             .addText("clientHost=S", clientHost)
                                             .addNumber("clientPort=I", port));
}

void TunnelPorts::TPRaiseReplyCb(const PropertyList& reply) {
  const Channel channel = findChannel(reply.number("chanID=I"));
  if (channel == channels_.end()) return;
  if (reply.has("problem=E")) {
    logInfo("Error raising view tunnel channel: %s", reply.text("problem=E").value_or("").c_str());
  } else {
    channel->raised = true;
  }
}

void TunnelPorts::TPUnlistenRequestCb(const PropertyList& request) {
  const std::optional<std::string> portName = request.text("portName=S");
  if (!portName) return;
  const Listener listener = findListener(*portName);
  if (listener != listeners_.end()) return tunnel_close_listener(listener);
  protocol_.tunnel_send_msg("unlisten-rp", PropertyList().addText("problem=E", "Invalid portName"));
}

void TunnelPorts::handleData(uint32_t channelId, ByteSpan data) {
  const Channel channel = findChannel(channelId);
  if (channel != channels_.end()) channel->backlog.add(deliver(channel->socket.get(), data));
}

bool TunnelPorts::isBacklogged() const {
  return std::ranges::any_of(channels_,
                             [](const auto& channel) { return !channel.backlog.empty(); });
}

void TunnelPorts::addWaits(std::vector<pollfd>& waits, bool mayRead) const {
  for (const tunnel_channel& channel : channels_) {
    short events = channel.backlog.empty() ? 0 : POLLOUT;
    if (channel.raised && mayRead) events |= POLLIN;
    waits.push_back({.fd = events ? channel.socket.get() : -1, .events = events});
  }
  const bool mayAccept = channels_.size() < kMaxChannels;
  for (const tunnel_listener& listener : listeners_) {
    waits.push_back({.fd = mayAccept ? listener.socket.get() : -1, .events = POLLIN});
  }
}

bool TunnelPorts::serve(std::span<const pollfd> waits) {
  auto wait = waits.begin();
  for (Channel channel = channels_.begin(); channel != channels_.end(); ++channel, ++wait) {
    if (!wait->revents) continue;
    ByteQueue& backlog = channel->backlog;
    backlog.drop(backlog.size() - deliver(channel->socket.get(), backlog.bytes()).size());
    if ((wait->events & POLLIN) && !tunnel_channel_read(*channel)) {
      logInfo("channel %u read error", channel->id);
      tunnel_close_channel(channel);
      return false;
    }
  }
  for (const tunnel_listener& listener : listeners_) {
    if ((wait++)->revents) acceptChannel(listener);
  }
  return true;
}

void TunnelPorts::acceptChannel(const tunnel_listener& listener) {
  UniqueFd socket = acceptConnection(listener.socket.get(), 0s);
  if (!socket) return;
  const int on = 1;
  setsockopt(socket.get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  channels_.push_back({++lastChannelId_, listener.portName, std::move(socket)});
  protocol_.tunnel_send_msg("raise-rq", PropertyList()
                                            .addNumber("chanID=I", lastChannelId_)
                                            .addText("portName=S", listener.portName));
}

bool TunnelPorts::tunnel_channel_read(const tunnel_channel& channel) {
  const IoResult result = recvSome(channel.socket.get(), readBuffer_, 0s);
  protocol_.sendData(channel.id, ByteSpan(readBuffer_).first(result.count));
  return result.status == IoStatus::Ok || result.status == IoStatus::TimedOut;
}

void TunnelPorts::tunnel_close_channel(Channel channel) {
  if (channel == channels_.end()) return;
  const Listener listener = findListener(channel->portName);
  if (listener != listeners_.end() && listener->singleUse) removeListener(listener);
  protocol_.tunnel_send_msg("lower", PropertyList().addNumber("chanID=I", channel->id));
  channels_.erase(channel);
}

void TunnelPorts::tunnel_close_listener(Listener listener) {
  const Channel first = std::ranges::find(channels_, listener->portName, &tunnel_channel::portName);
  removeListener(listener);
  tunnel_close_channel(first);
}

void TunnelPorts::removeListener(Listener listener) {
  protocol_.tunnel_send_msg("unlisten-rp",
                            PropertyList().addText("portName=S", listener->portName));
  listeners_.erase(listener);
}

void TunnelPorts::closeAll() {
  while (!listeners_.empty()) tunnel_close_listener(listeners_.begin());
  channels_.clear();
}

}  // namespace zerb::broker
