// The table of the keyboard in front of the user, as far as a VNC server needs it: the Shift and
// AltGr with which that keyboard types each Latin-1 character. The session screen reads it from the
// display; the protocol thread reads it for every batch of input.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zerb {

// Where the first key that types a character has it, every key's first level looked at before any
// key's second, that before any key's third, and that before any key's fourth: the way a server
// that adds no Shift of its own finds a keysym in its table.
enum class KeyLevel : uint8_t {
  None,          // on none of the four levels
  Plain,         // without Shift
  Shifted,       // only with Shift
  Either,        // with or without Shift, as a space
  AltGr,         // only with AltGr, without Shift: the third level, looked at after the first two
  ShiftedAltGr,  // with Shift and AltGr: the fourth level, looked at after the third
};

// By Latin-1 code, which is also the character's keysym.
using LocalKeyTable = std::array<KeyLevel, 256>;

// Nothing until a table has been read, or where none can be.
void setLocalKeyTable(const std::optional<LocalKeyTable>& table);
std::optional<LocalKeyTable> localKeyTable();

}  // namespace zerb
