// The dynamic channel "AUDIO_INPUT": agrees on a format with the server and leaves capturing to the
// microphone hooks.
#pragma once

#include "rdp/channels/channel_hooks.h"
#include "rdp/channels/dynamic_channel.h"

namespace zerb::channels {

class AudioInputChannel final : public dynvc_channel {
 public:
  AudioInputChannel(Sender send, ChannelHooks& hooks)
      : dynvc_channel(std::move(send)), hooks_(hooks) {}
  ~AudioInputChannel() override { hooks_.client_sndin_close(); }

  int handler(ByteReader message) override;
  void poll() override { hooks_.client_sndin_poll(*this, formatIndex_); }

 private:
  void sndin_server_version(ByteReader& in);
  void sndin_server_formats(ByteReader& in);
  void sndin_server_open(ByteReader& in);
  void sndin_server_formatchange(ByteReader& in);
  void sndin_client_formatchange(uint32_t index);

  ChannelHooks& hooks_;
  uint32_t formatIndex_ = 0;
};

}  // namespace zerb::channels
