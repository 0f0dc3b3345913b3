#include "rdp/channels/multimedia_channel.h"

#include <algorithm>
#include <numeric>

namespace zerb::channels {
namespace {

using enum MediaOperation;

enum Interface : uint32_t { kServerData = 0, kClientNotifications = 1, kCapabilityNegotiator = 2 };
constexpr uint32_t kReplyBit = 0x80000000;
constexpr uint32_t kNotificationBit = 0x40000000;

enum Function : uint32_t {
  kExchangeCapabilities = 0x100,
  kAddStream = 0x102,
  kOnSample = 0x103,
  kNewPresentation = 0x105,
  kShutdownPresentation = 0x106,
  kSetTopology = 0x107,
  kCheckFormatSupport = 0x108,
  kPlaybackStarted = 0x109,
  kPlaybackPaused = 0x10A,
  kPlaybackStopped = 0x10B,
  kPlaybackRestarted = 0x10C,
  kFlush = 0x10E,
  kStreamVolume = 0x10F,
  kEndOfStream = 0x111,
  kSetAllocator = 0x112,
  kNotifyPreroll = 0x113,
  kUpdateGeometry = 0x114,
};

constexpr uint32_t kClientEventFunction = 0x101;
constexpr uint32_t kStopCompleted = 200;
constexpr uint32_t kStartCompleted = 201;

constexpr uint32_t kVersionCapability = 1;
constexpr uint32_t kPlatformCapability = 2;
constexpr uint32_t kProtocolVersion = 2;
constexpr uint32_t kOwnPlatforms = 0x3;

constexpr size_t kMaxPlayers = 256;
constexpr size_t kSampleHeaderSize = 36;
constexpr size_t kGeometrySize = 48;
constexpr size_t kVolumeSize = 8;
constexpr size_t kAllocatorSize = 16;

constexpr std::array<uint32_t, 4> MS_MEDIATYPE_Audio = {0x73647561, 0x100000, 0xAA000080,
                                                        0x719B3800};
constexpr std::array<uint32_t, 4> MS_MEDIATYPE_Video = {0x73646976, 0x100000, 0xAA000080,
                                                        0x719B3800};

std::array<uint32_t, 4> readGuid(ByteReader& in) {
  return {in.u32le(), in.u32le(), in.u32le(), in.u32le()};
}

// One of the two, by the major type with which `mediaType` starts.
std::optional<MediaOperation> byMajorType(ByteReader mediaType, MediaOperation audio,
                                          MediaOperation video) {
  const auto major = readGuid(mediaType);
  if (major == MS_MEDIATYPE_Audio) return audio;
  if (major == MS_MEDIATYPE_Video) return video;
  return std::nullopt;
}

}  // namespace

MultimediaChannel::~MultimediaChannel() {
  for (size_t i = players_.size(); i-- > 0;) {
    if (players_[i].channel == this) tsmm_rm_player(players_[i]);
  }
}

int MultimediaChannel::handler(ByteReader message) {
  const uint32_t interfaceId = message.u32le();
  const uint32_t messageId = message.u32le();
  const uint32_t function = message.u32le();
  if (!message.ok()) return -1;

  const uint32_t interface = interfaceId & ~(kReplyBit | kNotificationBit);
  if (interface == kServerData) {
    tsmm_function(messageId, function, message);
  } else if (interface == kCapabilityNegotiator && function == kExchangeCapabilities) {
    send(compose().u32le(interfaceId).u32le(messageId).u32le(1).u32le(0));
  }
  return 0;
}

void MultimediaChannel::tsmm_function(uint32_t messageId, uint32_t function, ByteReader& in) {
  if (function == kExchangeCapabilities) return exchangeCapabilities(messageId, in);
  if (function == kCheckFormatSupport) return checkFormat(messageId, in);

  const Guid id = readGuid(in);
  if (!in.ok()) return;
  tsmm_player* player = findBoundPlayer(id);
  if (function == kNewPresentation) {
    tsmm_new_player(id);
  } else if (function == kSetTopology) {
    send(composeReply(messageId).u32le(player != nullptr).u32le(0));
  } else if (function == kShutdownPresentation) {
    send(composeReply(messageId).u32le(0));
    if (player) tsmm_rm_player(*player);
  } else if (player) {
    control(*player, function, in);
  }
}

void MultimediaChannel::exchangeCapabilities(uint32_t messageId, ByteReader& in) {
  uint32_t serverPlatforms = 0;
  for (uint32_t count = in.u32le(); count > 0 && in.ok(); --count) {
    const uint32_t type = in.u32le();
    ByteReader data = in.nested(in.u32le());
    if (type == kPlatformCapability) serverPlatforms = data.u32le();
  }
  ByteWriter& out = composeReply(messageId).u32le(2);
  out.u32le(kVersionCapability).u32le(4).u32le(kProtocolVersion);
  out.u32le(kPlatformCapability).u32le(4).u32le(kOwnPlatforms);
  send(out.u32le(serverPlatforms & kOwnPlatforms ? 0 : 1));
}

void MultimediaChannel::checkFormat(uint32_t messageId, ByteReader& in) {
  const uint32_t platformCookie = in.u32le();
  in.skip(8);  // a flag, and the media type's size
  if (!in.ok()) return;
  tsmm_player nobody;
  const auto check = byMajorType(in, CheckAudioFormat, CheckVideoFormat);
  const bool supported = check && perform(nobody, *check, in.peek());
  send(composeReply(messageId).u32le(supported).u32le(platformCookie).u32le(0));
}

void MultimediaChannel::tsmm_new_player(const Guid& id) {
  if (players_.size() == kMaxPlayers) return;
  tsmm_player& player = players_.emplace_back();
  player.presentationId = id;
  player.playerId = std::accumulate(id.begin(), id.end(), uint32_t{0});
  if (perform(player, NewPresentation)) player.channel = this;
}

tsmm_player* MultimediaChannel::findBoundPlayer(const Guid& id) {
  const auto found = std::ranges::find(players_, id, &tsmm_player::presentationId);
  return found != players_.end() && found->channel ? &*found : nullptr;
}

void MultimediaChannel::tsmm_rm_player(tsmm_player& player) {
  perform(player, Shutdown);
  players_.erase(players_.begin() + (&player - players_.data()));
}

void MultimediaChannel::control(tsmm_player& player, uint32_t function, ByteReader& in) {
  const auto performIfWhole = [&](MediaOperation operation, ByteSpan argument, uint32_t streamId) {
    if (in.ok()) perform(player, operation, argument, streamId);
  };
  switch (function) {
    case kAddStream: return addStream(player, in);
    case kOnSample: return passSamples(player, in);
    case kUpdateGeometry: return updateGeometry(player, in);
    case kPlaybackStarted:
    case kPlaybackRestarted:
      if (perform(player, Start)) player.channel->tsmm_client_notify(kStartCompleted);
      return;
    case kPlaybackStopped:
      perform(player, Stop);
      return player.channel->tsmm_client_notify(kStopCompleted);
    case kPlaybackPaused: return performIfWhole(Pause, {}, 0);
    case kNotifyPreroll: return performIfWhole(Preroll, {}, 0);
    case kFlush: return performIfWhole(Flush, {}, in.u32le());
    case kEndOfStream: return performIfWhole(EndOfStream, {}, in.u32le());
    case kStreamVolume: return performIfWhole(Volume, in.bytes(kVolumeSize), 0);
    case kSetAllocator:
      in.skip(4);  // the stream's id
      return performIfWhole(Allocator, in.bytes(kAllocatorSize), 0);
    default: return;
  }
}

void MultimediaChannel::addStream(tsmm_player& player, ByteReader& in) {
  const uint32_t streamId = in.u32le();
  in.skip(4);  // the media type's size
  if (const auto add = byMajorType(in, AddAudioStream, AddVideoStream))
    perform(player, *add, in.peek(), streamId);
}

void MultimediaChannel::passSamples(tsmm_player& player, ByteReader& in) {
  const uint32_t streamId = in.u32le();
  for (uint32_t count = in.u32le(); count > 0; --count) {
    ByteReader header = in;
    header.skip(kSampleHeaderSize - 4);
    const ByteSpan sample = in.bytes(kSampleHeaderSize + uint64_t{header.u32le()});
    if (!in.ok()) return;
    perform(player, Sample, sample, streamId);
  }
}

void MultimediaChannel::updateGeometry(tsmm_player& player, ByteReader& in) {
  ByteReader geometry = in.nested(in.u32le());
  while (geometry.remaining() >= kGeometrySize)
    perform(player, Geometry, geometry.bytes(kGeometrySize));
  const ByteSpan rectangles = in.bytes(in.u32le());
  if (in.ok()) perform(player, VisibleRectangles, rectangles, uint32_t(rectangles.size()));
}

bool MultimediaChannel::perform(tsmm_player& player, MediaOperation operation, ByteSpan argument,
                                uint32_t streamId) {
  return hooks_.tsmm_client_player(operation, player.slots, argument, player.playerId, streamId);
}

ByteWriter& MultimediaChannel::composeReply(uint32_t messageId) {
  return compose().u32le(kServerData | kReplyBit).u32le(messageId);
}

// About the whole presentation, so with stream 0 and no data.
void MultimediaChannel::tsmm_client_notify(uint32_t event) {
  ByteWriter& out = compose().u32le(kClientNotifications | kNotificationBit).u32le(0);
  send(out.u32le(kClientEventFunction).u32le(0).u32le(event).u32le(0));
}

}  // namespace zerb::channels
