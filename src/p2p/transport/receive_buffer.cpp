#include "p2p/transport/receive_buffer.h"

#include <algorithm>

namespace zerb::p2p {

uint32_t ReceiveBuffer::store(uint32_t gap, ByteSpan bytes) {
  if (gap >= room() || bytes.empty()) return 0;
  bytes = bytes.first(std::min<size_t>(bytes.size(), room() - gap));
  RSegment range{readable_ + gap, readable_ + gap + static_cast<uint32_t>(bytes.size())};
  std::copy(bytes.begin(), bytes.end(), data_.begin() + range.begin);

  // Joining ranges that touch keeps the list short however often a peer repeats itself.
  const auto first = std::partition_point(
      ahead_.begin(), ahead_.end(), [&](const RSegment& other) { return other.end < range.begin; });
  auto last = first;
  for (; last != ahead_.end() && last->begin <= range.end; ++last)
    range = {std::min(range.begin, last->begin), std::max(range.end, last->end)};
  const auto position = ahead_.erase(first, last);

  if (gap > 0) {
    ahead_.insert(position, range);
    return 0;
  }
  return range.end - std::exchange(readable_, range.end);
}

uint32_t ReceiveBuffer::read(MutableByteSpan into) {
  const auto count = static_cast<uint32_t>(std::min<size_t>(into.size(), readable_));
  if (count == 0) return 0;
  const uint32_t used = ahead_.empty() ? readable_ : ahead_.back().end;
  std::copy_n(data_.begin(), count, into.begin());
  std::copy(data_.begin() + count, data_.begin() + used, data_.begin());
  readable_ -= count;
  for (RSegment& range : ahead_) range = {range.begin - count, range.end - count};
  return count;
}

}  // namespace zerb::p2p
