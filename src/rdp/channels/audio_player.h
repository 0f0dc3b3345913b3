// Turns the server's blocks of sound into the frames of the sound ring. For the session thread.
#pragma once

#include <optional>

#include "rdp/channels/audio_format.h"
#include "rdp/channels/sound_ring.h"

namespace zerb::channels {

// Sets gRemotelySetSoundVolume from the right channel's volume, which is the upper half.
void client_audio_set_volume(uint32_t dwVolume);

// The volume that we announce, and that stands for unity gain when the server repeats it.
inline constexpr uint32_t kAnnouncedVolume = 0x77777777;

class AudioPlayer {
 public:
  enum class Outcome {
    Played,
    TooShort,  // less than one block of ADPCM
    Failed,
  };

  // Starts the device's output and queues the block for it. A block that consists of WAVE files is
  // played in their own formats, and counts as played when the first one was.
  Outcome client_audio_write(ByteSpan block, const AUDIO_FORMAT& format);

 private:
  Outcome play(ByteSpan data, const AUDIO_FORMAT& format);
  Outcome play_adpcm(ByteSpan data, const AUDIO_FORMAT& format);
  void iphone_audio_write_data(ByteSpan data, const AUDIO_FORMAT& format);
  template <typename ReadSample>
  void convert(ByteReader in, const AUDIO_FORMAT& format, ReadSample readSample);
  void resample(StereoFrame frame, uint32_t rate);

  // Kept from block to block, so that they stop allocating.
  ByteWriter adpcmbuf_;
  std::vector<StereoFrame> frames_;
  // At 44100 Hz, the frame that waits for its partner, if need be until the next block.
  std::optional<StereoFrame> unpaired_;
};

}  // namespace zerb::channels
