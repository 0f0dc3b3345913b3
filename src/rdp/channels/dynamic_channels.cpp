#include "rdp/channels/dynamic_channels.h"

#include "base/log.h"
#include "rdp/channels/audio_input_channel.h"
#include "rdp/channels/channel_switches.h"
#include "rdp/channels/plug_and_play_channel.h"

namespace zerb::channels {
namespace {

enum Command : uint8_t { kCreate = 1, kDataFirst = 2, kData = 3, kClose = 4, kCapabilities = 5 };

constexpr size_t kMaxNameLength = 32;
constexpr uint32_t kRefused = 0xFFFFFFFF;

enum class Plugin { AudioInput, PlugAndPlay, FileRedirector, Multimedia };

struct KnownChannel {
  std::string_view name;
  uint32_t bit;
  Plugin plugin;
};

constexpr KnownChannel kKnownChannels[] = {
    {"AUDIO_INPUT", kPluginAudioInput, Plugin::AudioInput},
    {"PNPDR", kPluginPlugAndPlay, Plugin::PlugAndPlay},
    {"FileRedirectorChannel", kPluginPlugAndPlay, Plugin::FileRedirector},
    {"TSMF", kPluginMultimedia, Plugin::Multimedia},
    {"TSMM", kPluginMultimedia, Plugin::Multimedia},
};

// The start of a known name is enough to choose it.
std::optional<Plugin> dynvc_get_type(std::string_view name, uint32_t allowed) {
  for (const KnownChannel& known : kKnownChannels) {
    if (known.name.starts_with(name) && (allowed & known.bit)) return known.plugin;
  }
  return std::nullopt;
}

// Ids and lengths take one, two or four bytes, as two bits of the header say.
uint32_t readSized(ByteReader& in, int code) {
  if (code == 0) return in.u8();
  return code == 1 ? in.u16le() : in.u32le();
}

int sizeCode(size_t value) {
  if (value <= 0xFF) return 0;
  return value <= 0xFFFF ? 1 : 2;
}

ByteWriter& writeSized(ByteWriter& out, size_t value) {
  const int code = sizeCode(value);
  if (code == 0) return out.u8(uint8_t(value));
  return code == 1 ? out.u16le(uint16_t(value)) : out.u32le(uint32_t(value));
}

uint8_t header(Command command, int lengthCode = 0, int idCode = 0) {
  return uint8_t(command << 4 | lengthCode << 2 | idCode);
}

}  // namespace

DynamicChannels::DynamicChannels(ChannelTable& table, ChannelHooks& hooks, uint32_t plugins)
    : StaticChannel(table, {.name = "DRDYNVC",
                            .options = kOptionInitialized | kOptionEncryptRdp | kOptionCompressRdp,
                            .handler = [this](auto& in) { return dynvc_handler(in.data); }}),
      hooks_(hooks),
      plugins_(plugins) {}

void DynamicChannels::dynvc_poll() {
  for (Slot& slot : slots_) {
    if (slot.channel) slot.channel->poll();
  }
}

int DynamicChannels::dynvc_handler(ByteReader in) {
  const uint8_t first = in.u8();
  const int command = first >> 4;
  if (command == kCapabilities) return dynvc_caps_version(in);

  const uint32_t id = readSized(in, first & 3);
  std::optional<uint32_t> totalLength;
  if (command == kDataFirst) totalLength = readSized(in, first >> 2 & 3);
  if (!in.ok()) return -1;

  switch (command) {
    case kCreate: dynvc_create_rsp(id, dynvc_create_req(id, in)); return 0;
    case kDataFirst:
    case kData: return server_dynvc_data(id, totalLength, in.rest());
    case kClose: return client_dynvc_close(id);
    default: return -1;
  }
}

int DynamicChannels::dynvc_caps_version(ByteReader in) {
  in.skip(1);
  const uint16_t version = in.u16le();
  if (version != 1 && version != 2) return -1;
  return send(compose().u8(header(kCapabilities)).u8(0).u16le(version));
}

bool DynamicChannels::dynvc_create_req(uint32_t id, ByteReader in) {
  const std::string_view text = asText(in.rest());
  const size_t nameLength = text.find('\0');
  if (id >= kMaxChannels || slots_[id].channel || nameLength > kMaxNameLength) return false;
  const std::optional<Plugin> plugin = dynvc_get_type(text.substr(0, nameLength), plugins_);
  if (!plugin) return false;

  const auto sender = [this, id](ByteSpan message) { client_dynvc_data(id, message); };
  std::unique_ptr<dynvc_channel>& channel = slots_[id].channel;
  switch (*plugin) {
    case Plugin::AudioInput: channel = std::make_unique<AudioInputChannel>(sender, hooks_); break;
    case Plugin::PlugAndPlay: channel = std::make_unique<PlugAndPlayChannel>(sender, id); break;
    case Plugin::Multimedia:
      channel = std::make_unique<MultimediaChannel>(sender, hooks_, players_);
      break;
    // Accepted, but nothing serves it: its data is dropped.
    case Plugin::FileRedirector: logDebug("PNPFRC: pnpfrc_init ChannelID: %u", id); break;
  }
  return true;
}

void DynamicChannels::dynvc_create_rsp(uint32_t id, bool accepted) {
  send(compose().u8(header(kCreate)).u8(uint8_t(id)).u32le(accepted ? 0 : kRefused));
}

// `totalLength` comes with the first piece of a message that has several.
int DynamicChannels::server_dynvc_data(uint32_t id, std::optional<uint32_t> totalLength,
                                       ByteSpan data) {
  if (id >= kMaxChannels || !slots_[id].channel) return -1;
  auto& [channel, reassembly] = slots_[id];
  if (totalLength) {
    reassembly.begin(*totalLength);
  } else if (!reassembly.inProgress()) {
    return channel->handler(data);
  }
  if (!reassembly.append(data)) return -1;
  return reassembly.isFull() ? channel->handler(reassembly.finish()) : 0;
}

int DynamicChannels::client_dynvc_close(uint32_t id) {
  if (id >= kMaxChannels) return -1;
  send(compose().u8(header(kClose)).u8(uint8_t(id)));
  slots_[id] = {};
  return 0;
}

// Every piece fits one chunk of the static channel.
void DynamicChannels::client_dynvc_data(uint32_t id, ByteSpan message) {
  for (ByteReader rest(message); !rest.empty();) {
    ByteWriter& out = writeSized(compose().u8(header(kData, 0, sizeCode(id))), id);
    if (rest.position() == 0 && out.size() + message.size() > kChunkSize) {
      out.patchU8(0, header(kDataFirst, sizeCode(message.size()), sizeCode(id)));
      writeSized(out, message.size());
    }
    if (send(out.bytes(rest.bytes(std::min(rest.remaining(), kChunkSize - out.size())))) < 0) break;
  }
}

}  // namespace zerb::channels
