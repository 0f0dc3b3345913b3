// The channel "cliprdr", between the server's clipboard and the clipboard hooks.
#pragma once

#include "rdp/channels/channel_hooks.h"
#include "rdp/channels/channel_table.h"

namespace zerb::channels {

class ClipboardChannel : StaticChannel {
 public:
  ClipboardChannel(ChannelTable& table, ChannelHooks& hooks);

 private:
  int clip_handler(const ChannelMessage& chunk);
  int receiveFormatData(const ChannelMessage& chunk);
  int receiveMessage(ByteReader in);

  void send_client_format_list();
  void send_client_format_list_response(ByteSpan entries);
  void send_client_format_data_response(uint32_t formatId);
  void sendMessage(uint16_t type, uint16_t flags, ByteSpan data = {});

  ChannelHooks& hooks_;
  // Format data can be large and is passed on chunk by chunk; other messages are gathered.
  bool inFormatData_ = false;
  Reassembly gathered_;
};

}  // namespace zerb::channels
