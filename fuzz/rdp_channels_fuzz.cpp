// What a server sends on the virtual channels, with every channel, device and plug-in switched on.
// The input is a series of records: a selector, a two-byte length and that many bytes. The
// selector's low bits choose the channel. With its top bit set the bytes are a chunk with its
// header; otherwise they are a whole message.
#include "desktop/connect_settings.h"
#include "desktop/error_log.h"
#include "rdp/channels/sound_ring.h"
#include "rdp/channels/virtual_channels.h"

using namespace zerb;
using namespace zerb::channels;

namespace {

// Accepts everything, so that the paths behind the hooks are reached too.
class WillingHooks : public ChannelHooks, public DeviceBackend {
  DeviceBackend* devio(DeviceType type) override {
    kind_ = type;
    return this;
  }
  void enumerate(std::vector<rdpdr_device>& devices) override {
    devices.push_back({.type = kind_, .dosName = "X", .basePath = "/d"});
  }
  DeviceStatus read(rdpdr_device&, MutableByteSpan to, uint32_t offset, size_t& count) override {
    count = to.size();
    return offset % 2 ? kStatusPending : kStatusSuccess;
  }
  DeviceStatus control(rdpdr_device&, uint32_t code, ByteSpan in, ByteWriter& reply) override {
    reply.bytes(in);
    return code;
  }
  bool tsmm_client_player(MediaOperation, MediaPlayerSlots&, ByteSpan argument, uint32_t,
                          uint32_t) override {
    return toBytes(argument).size() != 1;
  }

  DeviceType kind_ = DeviceType::Disk;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gSoundQualityPref = kSoundHigh;
  gChannelSwitches = {.EnableDVchannel = true,
                      .EnableMapSerial = true,
                      .EnableMapParallel = true,
                      .EnableMapPrinter = true,
                      .EnableMapDisk = true,
                      .EnableMapSmartcard = true,
                      .dynamicPlugins = ~0u};
  ClientSettings settings;
  settings.soundMode = SoundMode::OnDevice;
  WillingHooks hooks;
  BulkContext bulk;
  const auto layer = vchannel_init(
      settings, bulk, [](rdp_pdu&, uint16_t) {}, hooks);
  layer->setChannelIds(std::array<uint16_t, 6>{1, 2, 3, 4, 5, 6});

  for (ByteReader in(ByteSpan(data, size)); !in.empty();) {
    const uint8_t selector = in.u8();
    const size_t length = in.u16le();
    const ByteSpan bytes = in.bytes(std::min(length, in.remaining()));
    ByteWriter chunk;
    if (!(selector & 0x80)) chunk.u32le(uint32_t(bytes.size())).u32le(kChunkFirst | kChunkLast);
    layer->vchannel_handler(chunk.bytes(bytes).span(), selector % 8);
    while (layer->vchannel_data_send() == 0) continue;
  }
  std::array<int16_t, 256> samples;
  gSndBuf1.audioQOutputCallback(samples);
  clearErrorLog();
  return 0;
}
