// Turns the input ring's events into the protocol's (MS-RDPBCGR 2.2.8.1.1.3 and 2.2.8.1.2).
#pragma once

#include <span>

#include "desktop/input_ring.h"
#include "rdp/standard_security.h"

namespace zerb::rdpcore {

// The most events that one message carries.
inline constexpr size_t kMaxInputEvents = 15;

// Rewrites events in place. The protocol has no wheel event of its own, but flags of a mouse event.
class InputTranslator {
 public:
  // Removes events of unknown types.
  void translate(std::vector<buffered_input>& events);
  // The last word on the lock keys, which every activation repeats. At first all are off.
  const buffered_input& locks() const { return locks_; }

 private:
  buffered_input locks_{.type = kInputSynchronize};
  uint16_t pointerX_ = 0;
  uint16_t pointerY_ = 0;
};

// Both take at most kMaxInputEvents translated events.

// Writes the body of a slow-path input message.
void writeSlowPathInput(ByteWriter& out, std::span<const buffered_input> events);

// Starts `pdu` afresh and makes it a whole fast-path frame.
void writeFastPathInput(rdp_pdu& pdu, std::span<const buffered_input> events,
                        StandardSecurity* security);

}  // namespace zerb::rdpcore
