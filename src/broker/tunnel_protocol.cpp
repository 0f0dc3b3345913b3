#include "broker/tunnel_protocol.h"

#include <algorithm>

#include "base/log.h"
#include "base/text.h"
#include "broker/http_chunk.h"
#include "broker/view_requests.h"

namespace zerb::broker {
namespace {

using Kind = tunnel_frame::Kind;

constexpr size_t kMaxChunk = 1024 * 1024;
constexpr size_t kMaxDataInFrame = 10200;
constexpr uint32_t kMaxUnacknowledged = 3;
constexpr int64_t kMaxHeartbeatMs = 24 * 60 * 60 * 1000;

// Servers take these as they are, so they stay fixed.
constexpr char kCorrelationId[] = "1234";
constexpr int kAddressNumber = 296;
constexpr int64_t kTimestamp = -799999990;

}  // namespace

TunnelProtocol::TunnelProtocol(std::string connectionId) : connectionId_(std::move(connectionId)) {
  tunnel_send_msg("init", PropertyList()
                              .addText("type=S", "C")
                              .addNumber("v1=I", 3)
                              .addNumber("v2=I", 1)
                              .addNumber("v3=I", 4)
                              .addText("cid=S", kCorrelationId));
}

void TunnelProtocol::send(tunnel_frame frame) {
  if (frame.kind != Kind::Acknowledgement) frame.sequence = ++lastSent_;
  if (lastReceived_ > lastAcknowledged_) frame.ack = lastAcknowledged_ = lastReceived_;
  tunnel_send_http(frame, outgoing_);
}

void TunnelProtocol::tunnel_send_msg(const std::string& name, const PropertyList& properties) {
  send({.kind = Kind::Message, .messageName = name, .payload = asBytes(properties.encoded())});
}

void TunnelProtocol::sendData(uint32_t channel, ByteSpan data) {
  for (ByteReader in(data); !in.empty();) {
    const ByteSpan piece = in.bytes(std::min(in.remaining(), kMaxDataInFrame));
    send({.kind = Kind::Data, .channel = channel, .payload = piece});
  }
}

void TunnelProtocol::tunnel_heart_beat() {
  tunnel_send_msg("echo-rq", PropertyList().addNumber("now=L", kTimestamp));
}

void TunnelProtocol::receive(ByteQueue& received, TunnelClient& client) {
  while (state_ != State::Ended && !client.isBacklogged()) {
    const HttpChunk chunk = parseHttpChunk(received.bytes(), kMaxChunk);
    if (chunk.state == HttpChunk::State::Incomplete) break;
    received.drop(chunk.length);
    if (const std::optional<tunnel_frame> frame = tunnel_parse(chunk.data)) {
      tunnel_handle_chunk(*frame, client);
    } else {
      state_ = State::Ended;
    }
  }
  if (lastReceived_ - lastAcknowledged_ > kMaxUnacknowledged) send({Kind::Acknowledgement});
}

void TunnelProtocol::tunnel_handle_chunk(const tunnel_frame& frame, TunnelClient& client) {
  if (frame.kind == Kind::Message && frame.messageName.empty()) return;
  if (frame.sequence != 0) {
    if (frame.sequence <= lastReceived_) return;
    lastReceived_ = frame.sequence;
  }
  if (frame.ack > lastSent_) return;

  if (frame.kind == Kind::Data) client.handleData(frame.channel, frame.payload);
  if (frame.kind != Kind::Message) return;
  const PropertyList properties(asText(frame.payload));
  if (!handleSessionMessage(frame.messageName, properties) &&
      !client.handleMessage(frame.messageName, properties)) {
    logInfo("tunnel message %s is not handled", frame.messageName.c_str());
  }
}

bool TunnelProtocol::handleSessionMessage(const std::string& name, const PropertyList& properties) {
  const auto reason = [&] { return properties.text("msg=S").value_or("unknown error"); };
  if (name == "please-init") {
    answerPleaseInit(properties);
  } else if (name == "authenticated") {
    takeAuthenticated(properties);
  } else if (name == "ready") {
    logInfo("tunnel ready");
    state_ = State::Ready;
  } else if (name == "echo-rq") {
    tunnel_send_msg("echo-rp");
  } else if (name == "error") {
    logInfo("View TUNNEL_ERROR: %s", reason().c_str());
  } else if (name == "stop") {
    logInfo("View TUNNEL STOPPED: %s", reason().c_str());
    state_ = State::Ended;
  } else {
    return name == "echo-rp";
  }
  return true;
}

void TunnelProtocol::answerPleaseInit(const PropertyList& properties) {
  if (properties.text("cid=S") != kCorrelationId) return;
  tunnel_send_msg("start", PropertyList()
                               .addText("ipaddress=S", stringPrintf("%15i", kAddressNumber))
                               .addText("hostaddress=S", kMachineName)
                               .addText("capID=S", connectionId_)
                               .addText("type=S", "C")
                               .addNumber("t1=L", kTimestamp));
}

void TunnelProtocol::takeAuthenticated(const PropertyList& properties) {
  const std::optional<std::string> capId = properties.text("capID=S");
  const std::optional<int64_t> lostContactMs = properties.number("lostContactTimeout=L");
  if (!properties.flag("allowAutoReconnection=B") || !capId || !lostContactMs ||
      !properties.number("disconnectedTimeout=L")) {
    return;
  }
  if (capId != connectionId_) logInfo("capID does not match");
  const int64_t intervalMs = std::min(*lostContactMs / 3, kMaxHeartbeatMs);
  heartbeatInterval_.reset();
  if (intervalMs > 0) heartbeatInterval_ = std::chrono::milliseconds(intervalMs);
}

}  // namespace zerb::broker
