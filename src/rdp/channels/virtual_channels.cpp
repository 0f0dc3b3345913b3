#include "rdp/channels/virtual_channels.h"

#include "rdp/channels/clipboard_channel.h"
#include "rdp/channels/device_channel.h"
#include "rdp/channels/dynamic_channels.h"
#include "rdp/channels/private_channels.h"
#include "rdp/channels/sound_channel.h"
#include "rdp/channels/sound_ring.h"

namespace zerb {
namespace {

using namespace channels;

class VirtualChannels final : public ChannelLayer {
 public:
  VirtualChannels(const ClientSettings& settings, BulkContext& bulk, ChunkSender send,
                  ChannelHooks& hooks)
      : send_(std::move(send)), table_(bulk) {
    const ChannelSwitches& switches = get_vchannel_support(settings.soundMode);
    if (switches.EnableRdpdr) devices_.emplace(table_, hooks, switches, settings.clientName);
    if (switches.EnableCliprdr) clipboard_.emplace(table_, hooks);
    if (switches.EnableRdpsnd) sound_.emplace(table_);
    if (switches.EnableDVchannel) dynamic_.emplace(table_, hooks, switches.dynamicPlugins);
    if (switches.EnableKQVZerbb) kqv_zerbb_init(table_);
    if (switches.EnableKQVVidBst) kqv_vidbst_init(table_);
  }

  std::vector<ChannelDefinition> definitions() const override { return table_.definitions(); }
  void setChannelIds(std::span<const uint16_t> ids) override { table_.setChannelIds(ids); }

  int vchannel_handler(ByteReader pdu, uint16_t channelId) override {
    return table_.vchannel_handler(pdu, channelId);
  }

  void addPollDescriptors(std::vector<pollfd>& descriptors) override {
    descriptors.push_back({queue().wakeup().fd(), POLLIN, 0});
    if (devices_) devices_->addPollDescriptors(descriptors);
  }

  void vchannel_poll(std::span<const pollfd> descriptors) override {
    if (descriptors.front().revents) queue().wakeup().drain();
    if (devices_) devices_->rdpdr_poll(descriptors.subspan(1));
    if (dynamic_) dynamic_->dynvc_poll();
  }

  bool hasQueuedData() const override { return !queue().empty(); }
  int vchannel_data_send() override { return queue().sendNext(send_) ? 0 : -1; }

 private:
  SendQueue& queue() const { return *table_.sendQueue(); }

  const ChunkSender send_;
  ChannelTable table_;
  std::optional<DeviceChannel> devices_;
  std::optional<ClipboardChannel> clipboard_;
  std::optional<SoundChannel> sound_;
  std::optional<DynamicChannels> dynamic_;
};

}  // namespace

std::unique_ptr<ChannelLayer> vchannel_init(const ClientSettings& settings, BulkContext& bulk,
                                            ChunkSender send, ChannelHooks& hooks) {
  if (settings.soundMode == SoundMode::OnDevice) gSndBuf1.restart();
  return std::make_unique<VirtualChannels>(settings, bulk, std::move(send), hooks);
}

}  // namespace zerb
