// Turns the input ring's events into RFB key and pointer messages. It remembers what is held, so
// each session has its own.
#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "desktop/input_ring.h"

namespace zerb::rfb {

// The X keysym of a scan code on a US keyboard; nothing for a key that is not sent.
std::optional<uint32_t> keyMap(uint16_t scanCode, bool shift);

// Whether the server that names its desktop so turns ISO_Left_Tab into a key. The server of a
// virtual machine's console, named "QEMU" or "QEMU (NAME)", has no such keysym in its own key
// table; there Tab with Shift_L held is Shift+Tab.
bool hasLeftTab(std::string_view desktopName);

class InputMapper {
 public:
  // Shift+Tab goes out as ISO_Left_Tab unless the server lacks it.
  explicit InputMapper(bool leftTab = true) : leftTab_(leftTab) {}

  // Appends the messages for `event`, if it has any, to `out`.
  void vnc_buffer_send_input(const buffered_input& event, ByteWriter& out);

 private:
  void mapScanCode(uint16_t scanCode, bool pressed, ByteWriter& out);
  void mapCharacter(uint32_t keysym, bool pressed, ByteWriter& out);
  void releaseAddedShift(ByteWriter& out);
  bool shiftLHeld() const;
  void mapMouse(const buffered_input& event, ByteWriter& out);

  bool leftTab_;
  bool shift_ = false;
  std::map<uint16_t, uint32_t> heldKeysyms_;  // by scan code
  std::optional<uint32_t> addedShiftFor_;     // the character that a Shift_L was pressed for
  uint8_t buttonMask_ = 0;
  uint16_t lastMouseX_ = 0;
  uint16_t lastMouseY_ = 0;
};

}  // namespace zerb::rfb
