#include "vnc/input_mapper.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "desktop/keyboard_layouts.h"
#include "vnc/client_messages.h"

namespace zerb::rfb {
namespace {

constexpr uint32_t kKeysymReturn = 0xFF0D;
constexpr uint32_t kKeysymTab = 0xFF09;
// What an X keyboard layout gives for Shift+Tab.
constexpr uint32_t kKeysymLeftTab = 0xFE20;
constexpr uint32_t kKeysymShiftL = 0xFFE1;
constexpr uint32_t kKeysymAltGr = 0xFE03;  // ISO_Level3_Shift
// Control_L, Alt_L, Super_R and Meta_L: with one of them held, a key is part of a shortcut.
constexpr uint32_t kShortcutModifiers[] = {0xFFE3, 0xFFE9, 0xFFEC, 0xFFE7};
constexpr uint32_t kKeysymLess = '<';
constexpr uint32_t kKeysymF1 = 0xFFBE;
constexpr uint16_t kScanF1 = 59;
constexpr uint16_t kScanF10 = 68;
constexpr uint16_t kScanExtendedPrefix = 224;
constexpr uint16_t kLastLatin1 = 0xFF;

// Keys with consecutive scan codes. A Latin-1 character is its own keysym.
struct CharacterKeys {
  uint16_t firstScanCode;
  std::string_view plain;
  std::string_view shifted;
};

constexpr CharacterKeys kCharacterKeys[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'", "ASDFGHJKL:\""},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {57, " ", " "},
};

struct NamedKey {
  uint16_t scanCode;
  uint32_t keysym;
};

constexpr NamedKey kNamedKeys[] = {
    {1, 0xFF1B},          // Escape
    {14, 0xFF08},         // BackSpace
    {15, kKeysymTab},     // Tab
    {28, kKeysymReturn},  // Return
    {29, 0xFFE3},         // Control_L
    {54, kKeysymShiftL},  // Shift_L
    {56, 0xFFE9},         // Alt_L
    {71, 0xFF50},         // Home
    {72, 0xFF52},         // Up
    {73, 0xFF55},         // Prior
    {75, 0xFF51},         // Left
    {77, 0xFF53},         // Right
    {79, 0xFF57},         // End
    {80, 0xFF54},         // Down
    {81, 0xFF56},         // Next
    {82, 0xFF63},         // Insert
    {83, 0xFFFF},         // Delete
    {87, 0xFFC8},         // F11
    {88, 0xFFC9},         // F12
    {91, 0xFFEC},         // Super_R
    {125, 0xFFE7},        // Meta_L
};

struct Button {
  uint16_t flag;
  uint8_t mask;
};

constexpr Button kButtons[] = {{kMouseButton1, 1}, {kMouseButton3, 2}, {kMouseButton2, 4}};
constexpr uint8_t kWheelUpMask = 8;
constexpr uint8_t kWheelDownMask = 16;

// Whether a US keyboard types the character with Shift held. The key of '~', left of 1, has no row.
// '<' is typed without: an X server's table for a US layout has it on the key left of Z.
bool needsShift(uint32_t keysym) {
  if (keysym == '~') return true;
  if (keysym == kKeysymLess) return false;
  if (keysym >= 0x80) return false;
  const char character = static_cast<char>(keysym);
  return std::ranges::any_of(kCharacterKeys, [&](const CharacterKeys& keys) {
    const size_t index = keys.shifted.find(character);
    return index != std::string_view::npos && keys.plain[index] != character;
  });
}

}  // namespace

KeyTable keyTableOf(std::string_view desktopName) {
  constexpr std::string_view kVirtualMachine = "QEMU";
  if (!desktopName.starts_with(kVirtualMachine)) return KeyTable::X;
  // A long name of the machine may have been cut before its closing parenthesis.
  const std::string_view rest = desktopName.substr(kVirtualMachine.size());
  return rest.empty() || rest.starts_with(" (") ? KeyTable::VirtualMachine : KeyTable::X;
}

std::optional<uint32_t> keyMap(uint16_t scanCode, bool shift) {
  for (const CharacterKeys& keys : kCharacterKeys) {
    const size_t index = static_cast<uint16_t>(scanCode - keys.firstScanCode);
    if (index < keys.plain.size()) return (shift ? keys.shifted : keys.plain)[index];
  }
  if (scanCode >= kScanF1 && scanCode <= kScanF10) return kKeysymF1 + scanCode - kScanF1;
  for (const NamedKey& key : kNamedKeys) {
    if (key.scanCode == scanCode) return key.keysym;
  }
  return std::nullopt;
}

void InputMapper::vnc_buffer_send_input(const buffered_input& event, ByteWriter& out) {
  const bool pressed = !(event.flags & kKeyReleased);
  switch (event.type) {
    case kInputScanCode: mapScanCode(event.p1, event.flags, out); break;
    case kInputMouse: mapMouse(event, out); break;
    case kInputUnicode:
      if (event.p1 > kLastLatin1) break;
      mapCharacter(event.p1 == '\n' ? kKeysymReturn : event.p1, pressed, out);
      break;
    case kInputWheel:
      beforePointer(out);
      SendPointerEvent(out, lastMouseX_, lastMouseY_,
                       event.p1 == kWheelDown ? kWheelDownMask : kWheelUpMask);
      SendPointerEvent(out, lastMouseX_, lastMouseY_, 0);
      break;
  }
}

// The left Shift key is never sent: it only selects the keysym.
void InputMapper::mapScanCode(uint16_t scanCode, uint16_t flags, ByteWriter& out) {
  const bool pressed = !(flags & kKeyReleased);
  if (scanCode == kScanShift || scanCode == kScanExtendedPrefix) {
    shift_ = pressed && scanCode == kScanShift;
    return;
  }
  std::optional<uint32_t> keysym = keyMap(scanCode, shift_);
  if (!keysym) return;
  if (*keysym == kKeysymShiftL) return mapShift(pressed, out);
  // A letter's key that goes as held sends the capital while a Shift is held, as a US keyboard
  // does: for a small letter with Shift held, a server may lock its Caps Lock and leave it so.
  if ((flags & kKeyAsHeld) && shiftLHeld() && *keysym >= 'a' && *keysym <= 'z') {
    *keysym = *keysym - 'a' + 'A';
  }
  // Some servers let go of a held Shift for the plain Tab, which then goes forward.
  if (*keysym == kKeysymTab && keyTable_ == KeyTable::X && (shift_ || shiftLHeld())) {
    keysym = kKeysymLeftTab;
  }

  // Shift may have changed since the key went down; what was pressed is what must be released.
  const auto held = heldKeysyms_.extract(scanCode);
  if (!pressed) {
    const uint32_t released = held ? held.mapped() : *keysym;
    if (releasedEarly(released)) return;
    SendKeyEvent(out, released, false);
    return afterRelease(released, out);
  }
  if (held && held.mapped() != *keysym) SendKeyEvent(out, held.mapped(), false);
  beforePress(*keysym, flags & kKeyAsHeld, out);
  heldKeysyms_[scanCode] = *keysym;
  SendKeyEvent(out, *keysym, true);
}

// Both Shift keys, and the Shift of a chord, go out as one Shift_L, which stays down until the last
// of them is let go. A release may come without its press, which a full ring refused.
void InputMapper::mapShift(bool pressed, ByteWriter& out) {
  if (pressed) {
    if (shiftsHeld_++ > 0) return;
    beforePress(kKeysymShiftL, true, out);
    return SendKeyEvent(out, kKeysymShiftL, true);
  }
  if (shiftsHeld_ > 0 && --shiftsHeld_ > 0) return;
  // The server let go of this Shift already, for a character that is still down.
  if (std::exchange(liftedShiftFor_, std::nullopt)) return;
  SendKeyEvent(out, kKeysymShiftL, false);
}

void InputMapper::mapCharacter(uint32_t keysym, bool pressed, ByteWriter& out) {
  if (!pressed) {
    if (releasedEarly(keysym)) return;
    SendKeyEvent(out, keysym, false);
    return afterRelease(keysym, out);
  }
  beforePress(keysym, false, out);
  SendKeyEvent(out, keysym, true);
}

// The Shift and AltGr that the server must see held with `keysym`; no Shift where the Shift as held
// will do. Some servers add neither of their own and press the first key that has the keysym with
// the modifiers as sent, so a character goes with those of that key's level on the desktop, whose
// layout is taken to be the local keyboard's. A shortcut is the user's chord.
InputMapper::Modifiers InputMapper::modifiersFor(uint32_t keysym) const {
  if (keysym < ' ' || keysym > kLastLatin1) return {};
  if (keyTable_ == KeyTable::X && localKeys_) {
    const KeyLevel level = (*localKeys_)[keysym];
    if (level != KeyLevel::None) {
      if (level == KeyLevel::Either || shortcutModifierHeld()) return {};
      return {.shift = level == KeyLevel::Shifted || level == KeyLevel::ShiftedAltGr,
              .altGr = level == KeyLevel::AltGr || level == KeyLevel::ShiftedAltGr};
    }
  }
  if (needsShift(keysym)) return {.shift = true};
  if (keysym == kKeysymLess && keyTable_ == KeyTable::X && !shortcutModifierHeld()) {
    return {.shift = false};
  }
  return {};
}

// What is added for a key lasts until that key is let go, or until another key goes down first;
// the key repeating keeps it. A held Shift_L that it must not have is let go for it, and pressed
// again before any other key. A key that goes as held gets nothing added or let go.
void InputMapper::beforePress(uint32_t keysym, bool asHeld, ByteWriter& out) {
  releasedFor_.erase(keysym);
  if (addedFor_ == keysym && !asHeld) return;
  releaseAdded(out);
  if (liftedShiftFor_ == keysym && !asHeld) return;
  restoreShift(out);
  if (asHeld) return;
  const Modifiers wanted = modifiersFor(keysym);
  if (wanted.altGr) {
    SendKeyEvent(out, kKeysymAltGr, true);
    addedFor_ = keysym;
    addedAltGr_ = true;
  }
  if (!wanted.shift || *wanted.shift == shiftLHeld()) return;
  SendKeyEvent(out, kKeysymShiftL, *wanted.shift);
  if (*wanted.shift) {
    addedFor_ = keysym;
    addedShift_ = true;
  } else {
    liftedShiftFor_ = keysym;
  }
}

void InputMapper::afterRelease(uint32_t keysym, ByteWriter& out) {
  if (addedFor_ == keysym) releaseAdded(out);
  if (liftedShiftFor_ == keysym) restoreShift(out);
}

// The Shift that was let go for a key is pressed again, since the user still holds it.
void InputMapper::restoreShift(ByteWriter& out) {
  if (std::exchange(liftedShiftFor_, std::nullopt)) SendKeyEvent(out, kKeysymShiftL, true);
}

// Whether the key of `keysym` was let go at a button, and is now let go of by the user too. Each
// character let go so is remembered until then, however many are held.
bool InputMapper::releasedEarly(uint32_t keysym) {
  return releasedFor_.erase(keysym) > 0;
}

// A button or the wheel goes with the modifiers as held. A character held with others is let go of
// first, since the desktop would go on repeating it with the user's. It is pressed again, as a new
// key, when the local keyboard repeats it.
void InputMapper::beforePointer(ByteWriter& out) {
  if (const std::optional<uint32_t> held = addedFor_ ? addedFor_ : liftedShiftFor_) {
    SendKeyEvent(out, *held, false);
    releasedFor_.insert(*held);
  }
  releaseAdded(out);
  restoreShift(out);
}

void InputMapper::releaseAdded(ByteWriter& out) {
  if (std::exchange(addedShift_, false)) SendKeyEvent(out, kKeysymShiftL, false);
  if (std::exchange(addedAltGr_, false)) SendKeyEvent(out, kKeysymAltGr, false);
  addedFor_.reset();
}

bool InputMapper::shortcutModifierHeld() const {
  return std::ranges::any_of(heldKeysyms_, [](const auto& held) {
    return std::ranges::find(kShortcutModifiers, held.second) != std::end(kShortcutModifiers);
  });
}

// A move keeps the held buttons; any other event releases all but the one that it presses. A
// button, like a key, goes with the Shift that the user holds.
void InputMapper::mapMouse(const buffered_input& event, ByteWriter& out) {
  lastMouseX_ = event.p1;
  lastMouseY_ = event.p2;
  if (!(event.flags & kMouseMove)) {
    buttonMask_ = 0;
    beforePointer(out);
  }
  for (const Button& button : kButtons) {
    if ((event.flags & button.flag) && (event.flags & kMousePressed)) buttonMask_ |= button.mask;
  }
  SendPointerEvent(out, lastMouseX_, lastMouseY_, buttonMask_);
}

}  // namespace zerb::rfb
