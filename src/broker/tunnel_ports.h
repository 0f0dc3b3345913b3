// The tunnel's local end: the loopback listeners that the server asks for, and the connections
// made to them, each a numbered channel. It all runs in the tunnel's one poll loop.
#pragma once

#include <functional>
#include <list>
#include <vector>

#include "base/fd.h"
#include "broker/tunnel_protocol.h"

namespace zerb::broker {

class TunnelPorts : public TunnelClient {
 public:
  // Told of each new listener, and of the "host:port" behind it, before the server is.
  using ListeningHandler = std::function<void(uint16_t localPort, const std::string& destination)>;

  TunnelPorts(TunnelProtocol& protocol, ListeningHandler onListening);

  bool handleMessage(const std::string& name, const PropertyList& properties) override;
  void handleData(uint32_t channel, ByteSpan data) override;
  bool isBacklogged() const override;

  // Adds an entry for each listener and channel. Channels are read only with `mayRead`.
  void addWaits(std::vector<pollfd>& waits, bool mayRead) const;
  // Acts on those same entries after the poll. False when a local program has closed its channel,
  // which ends the tunnel.
  bool serve(std::span<const pollfd> waits);

  // Closes every listener and channel, and tells the server.
  void closeAll();

 private:
  struct tunnel_listener {
    std::string portName;
    bool singleUse = false;
    UniqueFd socket;  // empty when no port could be bound
  };

  struct tunnel_channel {
    uint32_t id = 0;
    std::string portName;
    UniqueFd socket;
    bool raised = false;  // the server has accepted it
    ByteQueue backlog;    // what the local program has not taken yet
  };

  using Listener = std::list<tunnel_listener>::iterator;
  using Channel = std::list<tunnel_channel>::iterator;

  void TPListenRequestCb(const PropertyList& request);
  void TPRaiseReplyCb(const PropertyList& reply);
  void TPUnlistenRequestCb(const PropertyList& request);

  Listener findListener(const std::string& portName);
  Channel findChannel(std::optional<int64_t> id);
  void acceptChannel(const tunnel_listener& listener);
  bool tunnel_channel_read(const tunnel_channel& channel);
  void tunnel_close_channel(Channel channel);
  void tunnel_close_listener(Listener listener);
  void removeListener(Listener listener);

  TunnelProtocol& protocol_;
  ListeningHandler onListening_;
  std::list<tunnel_listener> listeners_;
  std::list<tunnel_channel> channels_;
  uint32_t lastChannelId_ = 0;
  Bytes readBuffer_;
};

}  // namespace zerb::broker
