// Where a clipboard, redirected devices, a microphone or a media player would meet their channels.
// This program has none of them: every hook here refuses or does nothing. All are called on the
// session thread, and the bytes that they are given last until they return.
#pragma once

#include <optional>

#include "base/bytes.h"
#include "rdp/channels/audio_format.h"
#include "rdp/channels/device_backend.h"

namespace zerb::channels {

class dynvc_channel;

enum class MediaOperation {
  NewPresentation = 1,
  Pause,
  Stop,
  Start,
  Shutdown,
  Sample,  // its 36-byte header, then its data
  Flush,
  AddVideoStream,  // the media type
  AddAudioStream,
  Volume,             // the volume and the muted flag
  Allocator,          // four values
  Geometry,           // one block of 48 bytes
  VisibleRectangles,  // with their size in place of the stream id
  CheckVideoFormat,   // the media type, for no presentation
  CheckAudioFormat,
  EndOfStream,
  Preroll,
};

// Two words that a media player may keep with each presentation.
struct MediaPlayerSlots {
  uintptr_t playerHandle = 0;
  uintptr_t playerData = 0;
};

class ChannelHooks {
 public:
  // The hooks as they stand here.
  static ChannelHooks& none();

  virtual ~ChannelHooks() = default;

  // Devices.

  // The operations of a kind of device; null for a kind that has none.
  virtual DeviceBackend* devio(DeviceType type);
  virtual int client_default_printer() { return -1; }
  virtual void handle_print_cache(ByteSpan /*message*/) {}
  virtual void client_user_logged_on() {}

  // The clipboard. An entry of a format list is a format id and a name, 36 bytes in all.

  virtual std::optional<Bytes> client_clip_get_format_list() { return std::nullopt; }
  virtual bool client_clip_set_format_list(ByteSpan /*entries*/) { return false; }
  // The local id of one of the server's formats.
  virtual uint32_t clip_map_format(uint32_t serverId) { return serverId; }
  virtual std::optional<Bytes> client_clip_get_format_data(uint32_t /*id*/) { return std::nullopt; }
  virtual void client_clip_set_format_data(ByteSpan /*piece*/, uint32_t /*chunkFlags*/,
                                           uint32_t /*totalLength*/) {}

  // The microphone.

  // The result goes to the server; 0 is success.
  virtual uint32_t client_sndin_open(const AUDIO_FORMAT&) { return 0; }
  virtual void client_sndin_close() {}
  // Once a round of the session loop: the time to send what has been captured.
  virtual void client_sndin_poll(dynvc_channel&, uint32_t /*formatIndex*/) {}

  // The media player. True when it has done the operation.
  virtual bool tsmm_client_player(MediaOperation, MediaPlayerSlots&, ByteSpan /*argument*/,
                                  uint32_t /*playerId*/, uint32_t /*streamId*/) {
    return false;
  }
};

}  // namespace zerb::channels
