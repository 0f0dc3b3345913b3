#include "rdp/input.h"

#include "rdp/per.h"

namespace zerb::rdpcore {
namespace {

// The low nine bits of a wheel event's flags are its signed rotation, 120 to a step.
constexpr uint16_t kPointerWheel = 0x0200;
constexpr uint16_t kRotationMask = 0x01FF;
constexpr int kWheelStep = 120;

// The top three bits of a fast-path event's first byte.
constexpr uint8_t kFastScanCode = 0 << 5;
constexpr uint8_t kFastMouse = 1 << 5;
constexpr uint8_t kFastSynchronize = 3 << 5;
constexpr uint8_t kFastUnicode = 4 << 5;
constexpr uint8_t kFastReleased = 0x01;
constexpr uint8_t kFastExtended = 0x02;
constexpr uint8_t kFastEncrypted = 0x80;

void writeFastEvent(ByteWriter& out, const buffered_input& event) {
  const uint8_t released = event.flags & kKeyReleased ? kFastReleased : 0;
  const uint8_t extended = event.flags & kKeyExtended ? kFastExtended : 0;
  switch (event.type) {
    case kInputScanCode: out.u8(kFastScanCode | released | extended).u8(uint8_t(event.p1)); break;
    case kInputUnicode: out.u8(kFastUnicode | released).u16le(event.p1); break;
    case kInputMouse: out.u8(kFastMouse).u16le(event.flags).u16le(event.p1).u16le(event.p2); break;
    case kInputSynchronize: out.u8(kFastSynchronize | uint8_t(event.p1)); break;
  }
}

}  // namespace

void InputTranslator::translate(std::vector<buffered_input>& events) {
  for (buffered_input& event : events) {
    if (event.type == kInputMouse) {
      pointerX_ = event.p1;
      pointerY_ = event.p2;
    } else if (event.type == kInputWheel) {
      const int rotation = event.p1 == kWheelDown ? -kWheelStep : kWheelStep;
      const auto flags = uint16_t(kPointerWheel | (rotation & kRotationMask));
      event = {kInputMouse, flags, pointerX_, pointerY_};
    } else if (event.type == kInputSynchronize) {
      locks_ = event;
    }
  }
  std::erase_if(events, [](const buffered_input& event) {
    return event.type != kInputScanCode && event.type != kInputUnicode &&
           event.type != kInputMouse && event.type != kInputSynchronize;
  });
}

void writeSlowPathInput(ByteWriter& out, std::span<const buffered_input> events) {
  out.u16le(uint16_t(events.size())).zeros(2);
  for (const buffered_input& event : events) {
    // Servers ignore the time. The ring's types and flags are the protocol's own.
    out.u32le(0).u16le(event.type).u16le(event.flags).u16le(event.p1).u16le(event.p2);
  }
}

void writeFastPathInput(rdp_pdu& pdu, std::span<const buffered_input> events,
                        StandardSecurity* security) {
  ByteWriter& body = pdu.pdu_init();
  for (const buffered_input& event : events) writeFastEvent(body, event);
  if (security) security->seal(pdu);

  // The length counts the header, which is a byte longer when the length takes two.
  const size_t length = pdu.size() + (pdu.size() + 2 < 0x80 ? 2 : 3);
  pdu.prepend([&](ByteWriter& out) {
    writePerLength(out.u8(uint8_t(events.size() << 2) | (security ? kFastEncrypted : 0)), length);
  });
}

}  // namespace zerb::rdpcore
