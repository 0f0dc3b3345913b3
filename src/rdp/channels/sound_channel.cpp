#include "rdp/channels/sound_channel.h"

#include "desktop/error_log.h"

namespace zerb::channels {
namespace {

enum MessageType : uint8_t {
  kClose = 1,
  kWaveInfo = 2,
  kVolume = 3,
  kPitch = 4,
  kWaveConfirm = 5,
  kTraining = 6,
  kFormats = 7,
  kQualityMode = 12,
};

constexpr size_t kHeaderSize = 4;
constexpr size_t kFormatsHeaderSize = 24;
constexpr FormatListLimits kFormatLimits = {64, kChunkSize - kFormatsHeaderSize};
constexpr size_t kMaxPendingBlocks = 4;

// The first version that has the quality mode.
constexpr uint16_t kVersion = 6;
constexpr uint32_t kAliveWithVolume = 3;
constexpr uint16_t kDynamicQuality = 0;

}  // namespace

SoundChannel::SoundChannel(ChannelTable& table)
    : StaticChannel(table, {.name = "rdpsnd",
                            .options = kOptionInitialized | kOptionHighPriority,
                            .handler = [this](auto& in) { return sound_handler(in.data); }}) {}

int SoundChannel::sound_handler(ByteReader in) {
  switch (std::exchange(pduState_, PduState::Header)) {
    case PduState::Header: return receivePdu(in);
    case PduState::WaveData: return receiveWaveData(in);
    case PduState::Skipped: break;
  }
  return 0;
}

int SoundChannel::receivePdu(ByteReader in) {
  const uint8_t type = in.u8();
  in.skip(kHeaderSize - 1);
  if (!in.ok()) return -1;

  switch (type) {
    case kFormats: return server_audio_formats_version_PDU(in);
    case kTraining: return client_training_confirm(in);
    case kWaveInfo: return server_waveinfo_pdu(in);
    case kVolume:
      if (in.remaining() < sizeof(uint32_t)) return -1;
      client_audio_set_volume(in.u32le());
      return 0;
    case kPitch: return 0;
    case kClose: sound_close(); return 0;
    default: return -1;
  }
}

int SoundChannel::server_audio_formats_version_PDU(ByteReader in) {
  in.skip(14);  // flags, volume, pitch and port
  const uint16_t count = in.u16le();
  in.skip(1);  // the last block that was confirmed
  const uint16_t serverVersion = in.u16le();
  in.skip(1);
  if (!in.ok()) return -1;

  formats_ = chooseAudioFormats(in, count, client_audio_format_supported, kFormatLimits);
  client_audio_formats_version_PDU();
  if (serverVersion >= kVersion) client_audio_quality_mode_PDU();
  return 0;
}

int SoundChannel::server_waveinfo_pdu(ByteReader in) {
  rdpsnd_wave wave{Clock::now(), in.u16le(), in.u16le(), in.u8()};
  in.skip(3);
  wave.firstBytes = in.u32le();

  // Whatever becomes of the block, its data follows.
  pduState_ = PduState::Skipped;
  if (!in.ok()) return -1;
  if (waveQueue_.size() == kMaxPendingBlocks) {
    client_err_printf("Rdpsnd: WARNING: Queue table full!\n");
    client_err_printf("Rdpsnd: WARNING: BlockNo %d drop\n", wave.cBlockNo);
    return 0;
  }
  waveQueue_.push_back(wave);
  pduState_ = PduState::WaveData;
  return 0;
}

int SoundChannel::receiveWaveData(ByteReader in) {
  const rdpsnd_wave wave = waveQueue_.back();
  // The message may lie in the compression history, so it is put together in a copy.
  in.skip(sizeof wave.firstBytes);
  block_.clear();
  block_.u32le(wave.firstBytes).bytes(in.rest());

  const auto outcome = in.ok() && wave.wFormatNo < formats_.size()
                           ? player_.client_audio_write(block_.span(), formats_[wave.wFormatNo])
                           : AudioPlayer::Outcome::Failed;
  if (outcome == AudioPlayer::Outcome::Failed) {
    waveQueue_.pop_back();
    return -1;
  }
  // A block too short to decode has nothing to play, and is answered all the same: left pending, it
  // would take the confirmation of every block that follows it.
  client_wave_confirm();
  return 0;
}

void SoundChannel::sound_close() {
  while (!waveQueue_.empty()) client_wave_confirm();
}

// Servers ignore the padding, the second byte of each header.

void SoundChannel::client_audio_formats_version_PDU() {
  ByteWriter& out = compose().u8(kFormats).u8(0x7C).u16le(0);
  out.u32le(kAliveWithVolume).u32le(kAnnouncedVolume).u32le(0).u16le(0);  // no pitch, no UDP
  out.u16le(uint16_t(formats_.size())).u8(0x28).u16le(kVersion).u8(0);
  for (const AUDIO_FORMAT& format : formats_) writeAudioFormat(out, format);
  out.patchU16le(2, uint16_t(out.size() - kHeaderSize));
  send(out);
}

void SoundChannel::client_audio_quality_mode_PDU() {
  send(compose().u8(kQualityMode).u8(0).u16le(4).u16le(kDynamicQuality).u16le(0));
}

int SoundChannel::client_training_confirm(ByteReader in) {
  const ByteSpan timeStampAndSize = in.bytes(4);
  return in.ok() ? send(compose().u8(kTraining).u8(0x55).u16le(4).bytes(timeStampAndSize)) : -1;
}

void SoundChannel::client_wave_confirm() {
  const rdpsnd_wave& wave = waveQueue_.front();
  const auto timeStamp = uint16_t(wave.wTimeStamp + (Clock::now() - wave.arrival) / 1ms);
  send(compose().u8(kWaveConfirm).u8(0x77).u16le(4).u16le(timeStamp).u8(wave.cBlockNo).u8(0));
  waveQueue_.erase(waveQueue_.begin());
}

}  // namespace zerb::channels
