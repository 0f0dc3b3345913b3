// The dynamic channel "TSMF", on which the server's media player hands presentations to the
// media-player hook. The server opens one for control and further ones for the streams.
#pragma once

#include <array>

#include "rdp/channels/channel_hooks.h"
#include "rdp/channels/dynamic_channel.h"

namespace zerb::channels {

class MultimediaChannel;

// One presentation.
struct tsmm_player {
  std::array<uint32_t, 4> presentationId{};
  uint32_t playerId = 0;
  // The channel that announced it. Null when the hook refused it: its messages are then dropped.
  MultimediaChannel* channel = nullptr;
  MediaPlayerSlots slots = {};
};

class MultimediaChannel final : public dynvc_channel {
 public:
  MultimediaChannel(Sender send, ChannelHooks& hooks, std::vector<tsmm_player>& players)
      : dynvc_channel(std::move(send)), hooks_(hooks), players_(players) {}
  // Shuts down the presentations that it announced.
  ~MultimediaChannel() override;

  int handler(ByteReader message) override;

 private:
  using Guid = std::array<uint32_t, 4>;

  void tsmm_function(uint32_t messageId, uint32_t function, ByteReader& in);
  void exchangeCapabilities(uint32_t messageId, ByteReader& in);
  void checkFormat(uint32_t messageId, ByteReader& in);
  void tsmm_new_player(const Guid& id);
  tsmm_player* findBoundPlayer(const Guid& id);
  void tsmm_rm_player(tsmm_player& player);

  void control(tsmm_player& player, uint32_t function, ByteReader& in);
  void addStream(tsmm_player& player, ByteReader& in);
  void passSamples(tsmm_player& player, ByteReader& in);
  void updateGeometry(tsmm_player& player, ByteReader& in);
  bool perform(tsmm_player& player, MediaOperation operation, ByteSpan argument = {},
               uint32_t streamId = 0);

  ByteWriter& composeReply(uint32_t messageId);
  void tsmm_client_notify(uint32_t event);

  ChannelHooks& hooks_;
  std::vector<tsmm_player>& players_;
};

}  // namespace zerb::channels
