// The keys of the extra-keys keypad: what each shows, where it stands and what it sends.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "desktop/keyboard_layouts.h"

namespace zerb {

enum class KeyPanel { FunctionKeys, Arrows, NumberPad, Combinations };

struct KeyPadKey {
  // The place on a grid of kKeyPadColumns by kKeyPadRows.
  float column = 0;
  float row = 0;
  float width = 1;
  // What the cap says, and the key's accessible name.
  QString title;
  // An icon of the icon set, shown in place of the title.
  const char* icon = nullptr;

  // A key switches to a panel, or types a character, or sends a chord. A key with both of the last
  // two prefers its chord where that gives the character.
  std::optional<KeyPanel> panel;
  char16_t character = 0;
  KeyChord chord;
};

inline constexpr int kKeyPadColumns = 6;
inline constexpr int kKeyPadRows = 4;

std::vector<KeyPadKey> keysOfPanel(KeyPanel panel, bool macHost);

}  // namespace zerb
