#include "rdp/channels/audio_input_channel.h"

namespace zerb::channels {
namespace {

enum MessageId : uint8_t {
  kVersion = 1,
  kFormats = 2,
  kOpen = 3,
  kOpenReply = 4,
  kIncomingData = 5,
  kFormatChange = 7,
};

constexpr uint32_t kProtocolVersion = 1;
constexpr size_t kMaxFormats = 10;
constexpr size_t kFormatsHeaderSize = 9;
constexpr size_t kMaxFormatsMessage = 2048;

bool sndin_format_supported(const AUDIO_FORMAT& format) {
  return format.wFormatTag == kFormatPcm && format.isMonoOrStereo() &&
         (format.wBitsPerSample == 8 || format.wBitsPerSample == 16);
}

}  // namespace

int AudioInputChannel::handler(ByteReader message) {
  switch (message.u8()) {
    case kVersion: sndin_server_version(message); break;
    case kFormats: sndin_server_formats(message); break;
    case kOpen: sndin_server_open(message); break;
    case kFormatChange: sndin_server_formatchange(message); break;
    default: return -1;
  }
  return message.ok() ? 0 : -1;
}

void AudioInputChannel::sndin_server_version(ByteReader& in) {
  if (in.u32le() == kProtocolVersion) send(compose().u8(kVersion).u32le(kProtocolVersion));
}

void AudioInputChannel::sndin_server_formats(ByteReader& in) {
  const uint32_t count = in.u32le();
  in.skip(4);  // the message's size
  if (!in.ok()) return;
  const std::vector<AUDIO_FORMAT> formats = chooseAudioFormats(
      in, count, sndin_format_supported, {kMaxFormats, kMaxFormatsMessage - kFormatsHeaderSize});

  send(compose().u8(kIncomingData));
  ByteWriter& out = compose().u8(kFormats).u32le(uint32_t(formats.size())).u32le(0);
  for (const AUDIO_FORMAT& format : formats) writeAudioFormat(out, format);
  out.patchU32le(kFormatsHeaderSize - 4, uint32_t(out.size()));
  send(out);
}

void AudioInputChannel::sndin_server_open(ByteReader& in) {
  in.skip(4);  // frames in a packet
  const uint32_t index = in.u32le();
  const AUDIO_FORMAT format = readAudioFormatFields(in);
  in.skip(2);  // the size of further bytes, which PCM does without
  if (!in.ok() || index >= kMaxFormats) return;

  sndin_client_formatchange(index);
  const uint32_t result = hooks_.client_sndin_open(format);
  send(compose().u8(kOpenReply).u32le(result));
}

void AudioInputChannel::sndin_server_formatchange(ByteReader& in) {
  const uint32_t index = in.u32le();
  if (in.ok() && index < kMaxFormats) sndin_client_formatchange(index);
}

void AudioInputChannel::sndin_client_formatchange(uint32_t index) {
  formatIndex_ = index;
  send(compose().u8(kFormatChange).u32le(index));
}

}  // namespace zerb::channels
