// The tunnel's conversation, apart from any socket: sequence numbers, acknowledgements and the
// messages that start it, keep it alive and stop it.
#pragma once

#include "base/clock.h"
#include "broker/tunnel_frames.h"

namespace zerb::broker {

// Takes the frames that concern local listeners and their channels.
class TunnelClient {
 public:
  virtual ~TunnelClient() = default;

  // False when it does not know the message.
  virtual bool handleMessage(const std::string& name, const PropertyList& properties) = 0;
  virtual void handleData(uint32_t channel, ByteSpan data) = 0;
  // While this holds, no further frame is handled.
  virtual bool isBacklogged() const = 0;
};

class TunnelProtocol {
 public:
  enum class State { Starting, Ready, Ended };

  // Queues the opening message.
  explicit TunnelProtocol(std::string connectionId);

  State state() const { return state_; }
  // How long the tunnel may stay idle; nothing until the server has said.
  std::optional<Duration> heartbeatInterval() const { return heartbeatInterval_; }
  // What waits to be sent. The caller drops what it has sent.
  ByteQueue& outgoing() { return outgoing_; }

  // Handles and drops the whole chunks at the front of `received`. A stop message, the last chunk
  // and anything malformed end the tunnel.
  void receive(ByteQueue& received, TunnelClient& client);

  void tunnel_send_msg(const std::string& name, const PropertyList& properties = {});
  void sendData(uint32_t channel, ByteSpan data);
  void tunnel_heart_beat();

 private:
  void send(tunnel_frame frame);
  void tunnel_handle_chunk(const tunnel_frame& frame, TunnelClient& client);
  bool handleSessionMessage(const std::string& name, const PropertyList& properties);
  void answerPleaseInit(const PropertyList& properties);
  void takeAuthenticated(const PropertyList& properties);

  const std::string connectionId_;
  State state_ = State::Starting;
  std::optional<Duration> heartbeatInterval_;
  uint32_t lastReceived_ = 0;
  uint32_t lastSent_ = 0;
  uint32_t lastAcknowledged_ = 0;
  ByteQueue outgoing_;
};

}  // namespace zerb::broker
