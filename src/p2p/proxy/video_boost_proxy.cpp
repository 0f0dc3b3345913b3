#include "p2p/proxy/video_boost_proxy.h"

#include <array>
#include <vector>

#include "base/socket.h"
#include "desktop/connection_flags.h"

namespace zerb {
namespace {

constexpr uint16_t kFirstPort = 3333;
constexpr uint16_t kLastPort = 3339;
constexpr size_t kMaxStreams = 5;
constexpr unsigned kStreamIds = 1024;
constexpr size_t kMaxFrameData = 3072;
constexpr auto kStallCheck = 1s;

// Counts on from one proxy to the next, so that late frames of one movie cannot enter another.
std::atomic<unsigned> g_seqNum = 0;

}  // namespace

VideoBoostProxy::VideoBoostProxy(Sender sender) : sender_(std::move(sender)) {
  for (uint16_t port = kFirstPort; port <= kLastPort && !listener_; ++port)
    listener_ = listenLoopback(port);
  if (!listener_) return;
  port_ = localPort(listener_.get());
  thread_ = std::make_unique<Thread>("video-proxy", [this](const StopSignal& stop) { run(stop); });
}

void VideoBoostProxy::stop() {
  thread_.reset();
  listener_.reset();
}

void VideoBoostProxy::run(const StopSignal& stop) {
  while (!stop.requested()) {
    std::vector<pollfd> fds{{stop.fd(), POLLIN, 0}, {listener_.get(), POLLIN, 0}};
    std::vector<int> ids;
    for (const auto& [id, stream] : streams_) {
      fds.push_back({stream->socket.get(), POLLIN, 0});
      ids.push_back(id);
    }
    if (pollUntil(fds, Deadline::never()) < 0) break;
    for (size_t i = 0; i < ids.size(); ++i)
      if (fds[i + 2].revents != 0) relayFrom(ids[i]);
    if (fds[1].revents != 0) openStream();
  }
  while (!streams_.empty()) closeStream(streams_.begin()->first);
}

void VideoBoostProxy::openStream() {
  UniqueFd socket = acceptConnection(listener_.get(), 0s);
  if (!socket || streams_.size() >= kMaxStreams) return;
  int id = 0;
  do {
    id = static_cast<int>(g_seqNum++ % kStreamIds);
  } while (streams_.contains(id));
  {
    const std::lock_guard lock(mutex_);
    streams_[id] = std::make_shared<Stream>(Stream{std::move(socket), ++newestSerial_});
  }
  if (!VCVidBoostSend(Control::Opened, id)) closeStream(id);
}

void VideoBoostProxy::relayFrom(int id) {
  std::array<uint8_t, kMaxFrameData> buffer{};
  const IoResult read = recvSome(streams_.at(id)->socket.get(), buffer, 0s);
  if (read.status == IoStatus::TimedOut) return;
  // A stream that has lost bytes is of no use to either end.
  if (read.status != IoStatus::Ok ||
      !VCVidBoostSend(Control::Data, id, ByteSpan(buffer).first(read.count)))
    closeStream(id);
}

void VideoBoostProxy::closeStream(int id) {
  // First of all, since the thread that must carry the frame below may be waiting in a write.
  shutdown(streams_.at(id)->socket.get(), SHUT_RDWR);
  {
    const std::lock_guard lock(mutex_);
    streams_.erase(id);
  }
  VCVidBoostSend(Control::Closed, id);
}

bool VideoBoostProxy::VCVidBoostSend(Control control, int id, ByteSpan data) {
  ByteWriter header;
  header.i32le(static_cast<int32_t>(control)).i32le(id).i32le(static_cast<int32_t>(data.size()));
  return sender_(header.span()) >= 0 && (data.empty() || sender_(data) >= 0);
}

std::shared_ptr<VideoBoostProxy::Stream> VideoBoostProxy::findStream(int id) {
  const std::lock_guard lock(mutex_);
  const auto found = streams_.find(id);
  return found == streams_.end() ? nullptr : found->second;
}

void VideoBoostProxy::handleIncomingVidBstChannelCommands(ByteSpan frame) {
  ByteReader in(frame);
  in.skip(sizeof(int32_t));
  const int id = in.i32le();
  ByteReader data = in.nested(in.u32le());
  const std::shared_ptr<Stream> stream = in.ok() ? findStream(id) : nullptr;
  if (!stream) return;

  while (!data.empty()) {
    const IoResult written = sendSome(stream->socket.get(), data.peek(), kStallCheck);
    data.skip(written.count);
    // A player that seeks may leave its old connection unread until the new one answers, and that
    // answer is behind this frame.
    const bool isNewest = stream->serial == newestSerial_;
    const bool sessionLasts = gConnectedFlag && !gKilledConnectionFlag;
    const bool mayWait = written.status == IoStatus::TimedOut && isNewest && sessionLasts;
    if (written.status != IoStatus::Ok && !mayWait) {
      shutdown(stream->socket.get(), SHUT_RDWR);
      return;
    }
  }
}

}  // namespace zerb
