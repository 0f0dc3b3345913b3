#include "rdp/pdu.h"

#include <algorithm>
#include <cstdlib>

namespace zerb {

ByteWriter& rdp_pdu::pdu_init() {
  buffer_.clear();
  cursor_ = kHeadRoom;
  return buffer_.zeros(kHeadRoom);
}

void rdp_pdu::prependHeader() {
  // Header sizes are fixed by our own code, never by a peer.
  if (header_.size() > cursor_) std::abort();
  cursor_ -= header_.size();
  std::copy_n(header_.span().begin(), header_.size(), bytes().begin());
}

std::unique_ptr<rdp_pdu> PduPool::rdp_pdu_malloc() {
  const std::lock_guard lock(mutex_);
  if (kept_.empty()) return std::make_unique<rdp_pdu>();
  std::unique_ptr<rdp_pdu> pdu = std::move(kept_.back());
  kept_.pop_back();
  return pdu;
}

void PduPool::rdp_pdu_free(std::unique_ptr<rdp_pdu> pdu) {
  pdu->pdu_init();
  const std::lock_guard lock(mutex_);
  if (kept_.size() < kMaxKept) kept_.push_back(std::move(pdu));
}

}  // namespace zerb
