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

}  // namespace zerb
