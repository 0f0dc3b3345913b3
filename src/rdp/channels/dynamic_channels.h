// The static channel "DRDYNVC", inside which the server opens dynamic channels by name.
#pragma once

#include <array>

#include "rdp/channels/channel_hooks.h"
#include "rdp/channels/channel_table.h"
#include "rdp/channels/dynamic_channel.h"
#include "rdp/channels/multimedia_channel.h"

namespace zerb::channels {

class DynamicChannels : StaticChannel {
 public:
  // `plugins` holds the bits of those that the server may open.
  DynamicChannels(ChannelTable& table, ChannelHooks& hooks, uint32_t plugins);

  void dynvc_poll();

 private:
  static constexpr size_t kMaxChannels = 32;

  struct Slot {
    // Null while the id is free.
    std::unique_ptr<dynvc_channel> channel;
    Reassembly reassembly;
  };

  int dynvc_handler(ByteReader in);
  int dynvc_caps_version(ByteReader in);
  bool dynvc_create_req(uint32_t id, ByteReader in);
  void dynvc_create_rsp(uint32_t id, bool accepted);
  int server_dynvc_data(uint32_t id, std::optional<uint32_t> totalLength, ByteSpan data);
  int client_dynvc_close(uint32_t id);
  void client_dynvc_data(uint32_t id, ByteSpan message);

  ChannelHooks& hooks_;
  const uint32_t plugins_;
  // Shared by all multimedia channels, which it outlives.
  std::vector<tsmm_player> players_;
  // The index is the channel's id.
  std::array<Slot, kMaxChannels> slots_;
};

}  // namespace zerb::channels
