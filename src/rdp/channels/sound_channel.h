// The channel "rdpsnd", which carries the remote computer's sound. After the formats are agreed,
// each block comes as two messages, its description and its data. It is confirmed as soon as it is
// in the sound ring, not when it has been heard.
#pragma once

#include "rdp/channels/audio_player.h"
#include "rdp/channels/channel_table.h"

namespace zerb::channels {

class SoundChannel : StaticChannel {
 public:
  explicit SoundChannel(ChannelTable& table);

 private:
  // What the next message is.
  enum class PduState { Header, WaveData, Skipped };

  // A block that has been announced and not yet confirmed.
  struct rdpsnd_wave {
    TimePoint arrival;
    uint16_t wTimeStamp = 0;
    uint16_t wFormatNo = 0;
    uint8_t cBlockNo = 0;
    // The block's first four bytes, which travel with its description.
    uint32_t firstBytes = 0;
  };

  int sound_handler(ByteReader in);
  int receivePdu(ByteReader in);
  int server_audio_formats_version_PDU(ByteReader in);
  int server_waveinfo_pdu(ByteReader in);
  int receiveWaveData(ByteReader in);
  void sound_close();

  void client_audio_formats_version_PDU();
  void client_audio_quality_mode_PDU();
  int client_training_confirm(ByteReader in);
  void client_wave_confirm();

  PduState pduState_ = PduState::Header;
  // The server names a format by its place in this list.
  std::vector<AUDIO_FORMAT> formats_;
  // Oldest first.
  std::vector<rdpsnd_wave> waveQueue_;
  ByteWriter block_;
  AudioPlayer player_;
};

}  // namespace zerb::channels
