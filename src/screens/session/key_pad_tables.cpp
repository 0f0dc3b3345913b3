/*
 * Holds the contents of the keypad's panels as lists of keys, built anew on each call and without
 * shared state. Small helpers make one key each, which carries a fixed chord, a character that
 * KeyPad looks up in the host's layout when pressed, or a panel to switch to. keysOfPanel() picks
 * the list, and the arrows and digits both get the same symbol columns around them. The order of a
 * list matters, as KeyPad may give the focus to its first key.
 */
#include "screens/session/key_pad_tables.h"

#include "desktop/input_ring.h"
#include "platform/strings.h"

namespace zerb {
namespace {

using Keys = std::vector<KeyPadKey>;

constexpr ScanCode kCtrl = kScanControl;
constexpr ScanCode kAlt = kScanAlt;
// Command goes out with the code of Alt, so Option needs its own kScanOption in the chords that
// hold both.
constexpr ScanCode kCommand = kScanAlt;
// Without this flag the cursor block would arrive as the number pad's digits.
constexpr ScanCode kExtended = kKeyExtended;

// Makes a key that stands for fixed key positions; its chord is not translated for the host's
// layout.
KeyPadKey key(float column, float row, const QString& title, KeyChord chord,
              const char* icon = nullptr) {
  return {.column = column, .row = row, .title = title, .icon = icon, .chord = std::move(chord)};
}

KeyPadKey character(float column, float row, char16_t typed, float width = 1) {
  return {.column = column, .row = row, .width = width, .title = QChar(typed), .character = typed};
}

KeyPadKey switchTo(float column, float row, KeyPanel panel) {
  // "Fn" stays for the function keys; the two panels below replace it.
  KeyPadKey result{.column = column, .row = row, .title = "Fn", .panel = panel};
  if (panel == KeyPanel::NumberPad) result.title = "123";
  if (panel == KeyPanel::Arrows) {
    result.title = localized("SESSION_ARROW_KEYS");
    result.icon = "dpad";
  }
  return result;
}

KeyPadKey combination(int place, float row, const QString& title, KeyChord chord) {
  // Places count in pairs of columns: place 2 starts at column 4 and covers 4 and 5, so three
  // combinations fill a row.
  KeyPadKey result = key(2 * place, row, title, std::move(chord));
  result.width = 2;
  return result;
}

Keys functionKeys(bool macHost) {
  // These are the two lower rows. Win is sent as Ctrl+Esc, which opens the Start menu on Windows.
  Keys keys = {
      key(0, 2, "Shift", {kScanRightShift}),
      key(1, 2, "Tab", {kScanTab}),
      key(2, 2, "Ins", {kExtended | 82}),
      key(3, 2, "Home", {kExtended | 71}),
      key(4, 2, "PgUp", {kExtended | 73}),
      macHost ? key(5, 2, "Cmd", {kCommand}, "command") : key(5, 2, "Win", {kCtrl, kScanEscape}),
      switchTo(0, 3, KeyPanel::Arrows),
      key(1, 3, "Space", {kScanSpace}),
      key(2, 3, "Del", {kExtended | 83}),
      key(3, 3, "End", {kExtended | 79}),
      key(4, 3, "PgDn", {kExtended | 81}),
      key(5, 3, "Return", {kScanReturn}, "arrow-return-left"),
  };
  // A table, because the codes run on only up to F10 (68); F11 and F12 are 87 and 88.
  constexpr ScanCode kF1ToF12[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};
  for (int i = 0; i < 12; ++i) {
    // Inserting at position i puts F1 to F12 ahead of the other keys, in order. For i = 7 this is
    // F8 in column 1, row 1, with code 66.
    keys.insert(keys.begin() + i, key(i % 6, i / 6, "F" + QString::number(i + 1), {kF1ToF12[i]}));
  }
  return keys;
}

// The columns on both sides of the arrows and of the number pad.
Keys withSymbols(Keys keys, KeyPanel other) {
  KeyPadKey caret = character(0, 1, u'^');
  // The only key here with both a character and a chord. KeyPad prefers this chord, with the right
  // Shift, where the host's layout has ^ on the same key.
  caret.chord = {kScanRightShift, 7};
  // Columns 0, 1 and 5 are used, so the caller's keys must keep to columns 2 to 4. Enter carries
  // the extended flag, which makes it the number pad's Enter, unlike Return among the function
  // keys.
  const Keys symbols = {
      character(0, 0, u'('),
      character(1, 0, u')'),
      caret,
      character(1, 1, u'/'),
      switchTo(0, 2, other),
      character(1, 2, u'*'),
      switchTo(0, 3, KeyPanel::FunctionKeys),
      character(1, 3, u'='),
      character(5, 0, u'-'),
      character(5, 1, u'+'),
      key(5, 2, "Backspace", {kScanBackspace}, "backspace"),
      key(5, 3, "Enter", {kExtended | kScanReturn}, "arrow-return-left"),
  };
  keys.insert(keys.end(), symbols.begin(), symbols.end());
  return keys;
}

// The half rows centre the cross: it spans 0.5 to 3.5 of the rows 0 to 4 that the symbols beside
// it fill.
Keys arrows() {
  return {
      key(3, 0.5, "Up", {kExtended | 72}, "arrow-up"),
      key(2, 1.5, "Left", {kExtended | 75}, "arrow-left"),
      key(4, 1.5, "Right", {kExtended | 77}, "arrow-right"),
      key(3, 2.5, "Down", {kExtended | 80}, "arrow-down"),
  };
}

Keys digits() {
  Keys keys = {character(2, 3, u'0', 2), character(4, 3, u'.')};
  // Counts up from the bottom row as on a number pad: i = 0 puts 1 at column 2, row 2; i = 4 puts
  // 5 at column 3, row 1; i = 8 puts 9 at column 4, row 0.
  for (int i = 0; i < 9; ++i) keys.push_back(character(2 + i % 3, 2 - i / 3, u'1' + i));
  return keys;
}

// Modifiers come first in each chord, because keys are pressed in the order listed. Letters are
// given as scan codes, so they name positions and skip the layout lookup that character() keys
// get.
Keys windowsCombinations() {
  return {
      combination(0, 0, "Ctrl+C", {kCtrl, 46}),
      combination(1, 0, "Alt+Tab", {kAlt, kScanTab}),
      combination(2, 0, "Ctrl+Esc", {kCtrl, kScanEscape}),
      combination(0, 1, "Ctrl+X", {kCtrl, 45}),
      combination(1, 1, "Ctrl+Tab", {kCtrl, kScanTab}),
      combination(2, 1, "Ctrl+Alt+Del", {kCtrl, kAlt, kExtended | 83}),
      combination(0, 2, "Ctrl+V", {kCtrl, 47}),
      combination(1, 2, "Alt+F4", {kAlt, 62}),
      combination(2, 2, "Ctrl+Alt", {kCtrl, kAlt, 0}),
      combination(0, 3, "Ctrl+Z", {kCtrl, 44}),
      combination(1, 3, "Ctrl+F4", {kCtrl, 62}),
  };
}

Keys macCombinations() {
  return {
      combination(0, 0.5, "Cmd+C", {kCommand, 46}),
      combination(1, 0.5, "Cmd+Tab", {kCommand, kScanTab}),
      combination(2, 0.5, "Cmd+Z", {kCommand, 44}),
      combination(0, 1.5, "Cmd+X", {kCommand, 45}),
      combination(1, 1.5, "Cmd+`", {kCommand, 96}),
      combination(2, 1.5, "Cmd+Opt+Esc", {kCommand, kScanOption, kScanEscape}),
      combination(0, 2.5, "Cmd+V", {kCommand, 47}),
      combination(1, 2.5, "Cmd+Q", {kCommand, 16}),
      combination(2, 2.5, "Cmd+W", {kCommand, 17}),
  };
}

}  // namespace

// The host matters only to the function keys and the combinations; the other two panels ignore
// macHost.
std::vector<KeyPadKey> keysOfPanel(KeyPanel panel, bool macHost) {
  switch (panel) {
    case KeyPanel::FunctionKeys: return functionKeys(macHost);
    case KeyPanel::Arrows: return withSymbols(arrows(), KeyPanel::NumberPad);
    case KeyPanel::NumberPad: return withSymbols(digits(), KeyPanel::Arrows);
    case KeyPanel::Combinations: return macHost ? macCombinations() : windowsCombinations();
  }
  // Reached only by a value that none of the cases names.
  return {};
}

}  // namespace zerb
