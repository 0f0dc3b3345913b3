// The channel "rdpdr", on which drives, printers, ports and smart cards are offered to the server.
// Servers expect its handshake even from a client that offers none.
#pragma once

#include "rdp/channels/channel_hooks.h"
#include "rdp/channels/channel_switches.h"
#include "rdp/channels/channel_table.h"
#include "rdp/channels/redirected_device.h"

namespace zerb::channels {

class DeviceChannel : StaticChannel {
 public:
  // Registers the channel and finds the devices of the kinds that are switched on.
  DeviceChannel(ChannelTable& table, ChannelHooks& hooks, const ChannelSwitches& switches,
                std::string clientName);
  ~DeviceChannel();

  void addPollDescriptors(std::vector<pollfd>& descriptors) const;
  void rdpdr_poll(std::span<const pollfd> descriptors);

 private:
  void enumerate(const ChannelSwitches& switches);

  int rdpdr_handler(ByteReader in);
  int handle_server_announce(ByteReader in);
  int handle_io_request(ByteReader in);

  ByteWriter& composeCore(uint16_t packetId);
  void client_announce_reply(uint32_t clientId);
  void client_name_request();
  void client_capability_response();
  void client_device_list_announce();
  void client_scard_announce();
  void announce(std::span<const uint32_t> deviceIds);
  void writePrinterData(ByteWriter& out, rdpdr_device& device);
  void client_dev_io_response(uint32_t deviceId, uint32_t completionId, const IoCompletion& done);

  ChannelHooks& hooks_;
  const std::string clientName_;
  // Null unless smart cards are switched on.
  DeviceBackend* smartcards_ = nullptr;
  // The index is the device's id.
  std::vector<RedirectedDevice> devices_;
};

}  // namespace zerb::channels
