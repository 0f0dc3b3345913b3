#include "broker/byte_queue.h"

namespace zerb::broker {

void ByteQueue::add(ByteSpan bytes) {
  copyBytes(bytes, reserve(bytes.size()));
  commit(bytes.size());
}

MutableByteSpan ByteQueue::reserve(size_t count) {
  // Moving no more than has been dropped keeps the cost of a byte constant.
  if (start_ > 0 && start_ >= size()) {
    copyBytes(bytes(), storage_);
    end_ -= std::exchange(start_, 0);
  }
  if (storage_.size() < end_ + count) storage_.resize(end_ + count);
  return std::span(storage_).subspan(end_, count);
}

}  // namespace zerb::broker
