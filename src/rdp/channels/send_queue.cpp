#include "rdp/channels/send_queue.h"

#include <algorithm>

namespace zerb::channels {

bool SendQueue::vchannel_pdu_queue(const ChannelRoute& route, ByteSpan message, Deadline deadline) {
  std::unique_lock lock(mutex_);
  size_t& waiting = waiting_.at(route.index);
  const auto canProceed = [&] { return closed_ || waiting < kMaxWaitingChunks; };
  if (!waitUntil(roomMade_, lock, deadline, canProceed) || closed_) return false;
  if (allEmpty()) wakeup_.signal();

  ByteReader rest(message);
  do {
    uint32_t flags = route.outFlags | (rest.position() == 0 ? kChunkFirst : 0);
    const ByteSpan chunk = rest.bytes(std::min(rest.remaining(), kChunkSize));
    if (rest.empty()) flags |= kChunkLast;

    vchannel_pdu& node = vchannel_pdu_malloc(queues_[size_t(route.priority)]);
    node.route = route;
    node.stream.pdu_init().u32le(uint32_t(message.size())).u32le(flags).bytes(chunk);
    ++waiting;
  } while (!rest.empty());
  return true;
}

bool SendQueue::sendNext(const ChunkSender& send) {
  Nodes node = vchannel_pdu_dequeue();
  if (node.empty()) return false;
  send(node.front().stream, node.front().route.channelId);
  vchannel_pdu_free(node);
  return true;
}

bool SendQueue::empty() const {
  const std::lock_guard lock(mutex_);
  return allEmpty();
}

void SendQueue::close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  roomMade_.notify_all();
}

SendQueue::vchannel_pdu& SendQueue::vchannel_pdu_malloc(Nodes& queue) {
  if (cache_.empty()) return queue.emplace_back();
  queue.splice(queue.end(), cache_, cache_.begin());
  return queue.back();
}

void SendQueue::vchannel_pdu_free(Nodes& node) {
  const std::lock_guard lock(mutex_);
  if (cache_.size() < kMaxCachedNodes) cache_.splice(cache_.begin(), node);
}

SendQueue::Nodes SendQueue::vchannel_pdu_dequeue() {
  const std::lock_guard lock(mutex_);
  Nodes node;
  for (Nodes& queue : queues_) {
    if (queue.empty()) continue;
    node.splice(node.end(), queue, queue.begin());
    if (--waiting_[node.front().route.index] < kMaxWaitingChunks) roomMade_.notify_all();
    break;
  }
  return node;
}

bool SendQueue::allEmpty() const {
  return std::ranges::all_of(queues_, &Nodes::empty);
}

}  // namespace zerb::channels
