// The local video proxy. A media player fetches its movie over HTTP from this loopback listener;
// each of its connections travels as a numbered stream of frames on the video-boost channel to the
// companion program, which serves the file.
//
// A frame is three signed little-endian words, `nControlId`, `nSocketId` and `nLength`, followed by
// `nLength` bytes.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "base/bytes.h"
#include "base/thread.h"

namespace zerb {

class VideoBoostProxy {
 public:
  // Sends a frame's header or its body on the channel; negative when it cannot.
  using Sender = std::function<int(ByteSpan)>;

  // Listens on the first free port from 3333 to 3339 and starts its thread.
  explicit VideoBoostProxy(Sender sender);
  ~VideoBoostProxy() { stop(); }

  // 0 when no port was free.
  uint16_t port() const { return port_; }

  // Writes one whole frame from the companion to its stream's connection, from any one thread. It
  // waits while the player does not read, for as long as the session lasts. A frame that is
  // malformed or has no stream is dropped.
  void handleIncomingVidBstChannelCommands(ByteSpan frame);

  // Closes the listener and the streams, and releases a waiting frame. Nothing is sent afterwards.
  void stop();

 private:
  struct Stream {
    UniqueFd socket;
    uint64_t serial = 0;
  };
  enum class Control { Opened = 1, Closed = 2, Data = 3 };

  void run(const StopSignal& stop);
  void openStream();
  void relayFrom(int id);
  void closeStream(int id);
  std::shared_ptr<Stream> findStream(int id);
  bool VCVidBoostSend(Control control, int id, ByteSpan data = {});

  const Sender sender_;
  UniqueFd listener_;
  uint16_t port_ = 0;
  std::atomic<uint64_t> newestSerial_ = 0;
  std::mutex mutex_;
  // Changed only by the proxy's thread. Shared, so that no descriptor is reused during a write.
  std::map<int, std::shared_ptr<Stream>> streams_;
  std::unique_ptr<Thread> thread_;
};

}  // namespace zerb
