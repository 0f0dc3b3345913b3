// Turns the input ring's events into RFB key and pointer messages. It remembers what is held, so
// each session has its own.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "base/bytes.h"
#include "desktop/input_ring.h"
#include "desktop/local_keyboard.h"

namespace zerb::rfb {

// The X keysym of a scan code on a US keyboard; nothing for a key that is not sent.
std::optional<uint32_t> keyMap(uint16_t scanCode, bool shift);

// The table by which a server turns a keysym into a key, with the Shifts as sent.
enum class KeyTable {
  // An X server's, that of the desktop's layout. It has ISO_Left_Tab. Some such servers press the
  // first key that has the keysym with the Shifts as sent, so a character must go with the Shift
  // with which the desktop's layout types it.
  X,
  // A virtual machine's console. It has no ISO_Left_Tab, so Shift+Tab is Tab with Shift_L held,
  // and it types '<' with Shift_L held as Shift with the key of ','.
  VirtualMachine,
};

// The table of the server that names its desktop so. A virtual machine's console is named "QEMU"
// or "QEMU (NAME)".
KeyTable keyTableOf(std::string_view desktopName);

class InputMapper {
 public:
  explicit InputMapper(KeyTable keyTable = KeyTable::X) : keyTable_(keyTable) {}

  // The table of the keyboard in front of the user, whose layout the desktop is taken to have.
  // Without one, characters go with the Shift of a US keyboard, but '<' without, and never with
  // AltGr.
  void setLocalKeys(const std::optional<LocalKeyTable>& keys) { localKeys_ = keys; }

  // Appends the messages for `event`, if it has any, to `out`.
  void vnc_buffer_send_input(const buffered_input& event, ByteWriter& out);

 private:
  void mapScanCode(uint16_t scanCode, uint16_t flags, ByteWriter& out);
  void mapShift(bool pressed, ByteWriter& out);
  void mapCharacter(uint32_t keysym, bool pressed, ByteWriter& out);
  struct Modifiers {
    std::optional<bool> shift;  // nothing: as held
    bool altGr = false;
  };

  Modifiers modifiersFor(uint32_t keysym) const;
  void beforePress(uint32_t keysym, bool asHeld, ByteWriter& out);
  void afterRelease(uint32_t keysym, ByteWriter& out);
  bool releasedEarly(uint32_t keysym);
  void restoreShift(ByteWriter& out);
  void beforePointer(ByteWriter& out);
  void releaseAdded(ByteWriter& out);
  bool shiftLHeld() const { return shiftsHeld_ > 0; }
  bool shortcutModifierHeld() const;
  void mapMouse(const buffered_input& event, ByteWriter& out);

  KeyTable keyTable_;
  std::optional<LocalKeyTable> localKeys_;
  bool shift_ = false;
  int shiftsHeld_ = 0;                        // of the keys that go out as Shift_L
  std::map<uint16_t, uint32_t> heldKeysyms_;  // by scan code, but for the Shifts
  std::optional<uint32_t> addedFor_;          // the key that a Shift_L or AltGr was pressed for
  bool addedShift_ = false;
  bool addedAltGr_ = false;
  std::optional<uint32_t> liftedShiftFor_;  // the key that the held Shift_L was let go for
  std::set<uint32_t> releasedFor_;          // the keys let go at a button, yet still held
  uint8_t buttonMask_ = 0;
  uint16_t lastMouseX_ = 0;
  uint16_t lastMouseY_ = 0;
};

}  // namespace zerb::rfb
