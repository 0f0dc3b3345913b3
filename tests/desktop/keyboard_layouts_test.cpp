/*
 * Checks the keyboard tables against libxkbcommon, which compiles a keymap of the same layout and
 * so serves as an independent reference. One test goes from character to chord and types the chord
 * on that keymap; another goes from key to character and expects the table to return the same
 * chord. The test of names changes the process-wide layout, so it sets "us" again at its end.
 */
#include "desktop/keyboard_layouts.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <set>
#include <string>

namespace zerb {
namespace {

// The system's own idea of a layout.
class SystemKeyboard {
 public:
  explicit SystemKeyboard(std::string_view shortName) {
    // The keymap data calls the British layout "gb"; other short names pass through unchanged.
    const std::string name(shortName == "uk" ? "gb" : shortName);
    const xkb_rule_names names{"evdev", "pc105", name.c_str(), "", ""};
    keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  }

  // Presses the keys in order on a fresh state, so no modifier is left over from an earlier chord,
  // and returns what the last key types. An empty chord gives 0.
  char32_t type(const KeyChord& chord) const {
    const std::unique_ptr<xkb_state, void (*)(xkb_state*)> state(xkb_state_new(keymap_.get()),
                                                                 xkb_state_unref);
    char32_t typed = 0;
    for (const ScanCode key : chord) {
      // An evdev keycode is the scan code plus 8, so key 16 becomes 24. AltGr does not follow that
      // rule and has its own code, 108.
      const xkb_keycode_t code = key == kScanAltGr ? 108 : key + 8;
      // Read before the key itself goes down, so that only the earlier keys of the chord affect
      // the result.
      typed = xkb_state_key_get_utf32(state.get(), code);
      xkb_state_update_key(state.get(), code, XKB_KEY_DOWN);
    }
    return typed;
  }

 private:
  std::unique_ptr<xkb_context, void (*)(xkb_context*)> context_{
      xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref};
  std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap_{nullptr, xkb_keymap_unref};
};

TEST(KeyboardLayouts, EveryChordTypesItsCharacterOnTheSystemsLayout) {
  for (const KeyboardLayout& layout : language_maps) {
    SCOPED_TRACE(layout.longName);
    const SystemKeyboard keyboard(layout.shortName);
    // Starts at 1 because 0 is xkbcommon's answer for a key that types no character.
    for (char32_t character = 1; character <= U'€'; ++character) {
      const KeyChord chord = keyCodeRemapTable(character, layout);
      if (chord.empty()) {
        // Dead keys in several layouts; the Italian braces differ from system to system.
        const std::u32string_view excused = layout.shortName == "it" ? U"`~{}" : U"^`~";
        const bool isExcused = excused.find(character) != excused.npos;
        // Only printable ASCII must have a chord; control characters and those beyond the tilde
        // may lack one.
        EXPECT_TRUE(character < U' ' || character > U'~' || isExcused) << int(character);
      } else {
        // The Return key types a carriage return, so a line feed is compared as one.
        EXPECT_EQ(int(keyboard.type(chord)), int(character == U'\n' ? U'\r' : character));
      }
    }
  }
}

TEST(KeyboardLayouts, AreChosenByAnyOfTheirNames) {
  for (const char* name : {"de", "German", "German (Germany)"}) {
    setLanguage("us");
    ASSERT_EQ(setLanguage(name), &language_maps[3]);
  }
  // An unknown name gives null and leaves the layout alone: the next two checks still find German.
  EXPECT_EQ(setLanguage("Klingon"), nullptr);
  EXPECT_EQ(gLanguageMap.load()->windowsLayoutId, 0x407u);
  EXPECT_EQ(keyCodeRemapTable(U'@'), (KeyChord{kScanAltGr, 16}));
  setLanguage("us");
}

TEST(KeyboardLayouts, HoldEveryCharacterThatTheSystemsLayoutTypesWithoutAltGr) {
  constexpr ScanCode kMainBlock[] = {41, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                     13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                     27, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                                     43, 86, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
  // Where systems disagree: the US key beside the left Shift, and the French Shift+².
  const std::set<KeyChord> disputed[] = {{{86}, {kScanShift, 86}}, {}, {{kScanShift, 41}}};
  for (size_t index = 0; index < language_maps.size(); ++index) {
    const KeyboardLayout& layout = language_maps[index];
    SCOPED_TRACE(layout.longName);
    const SystemKeyboard keyboard(layout.shortName);
    for (const ScanCode key : kMainBlock) {
      for (const bool shifted : {false, true}) {
        const KeyChord chord = shifted ? KeyChord{kScanShift, key} : KeyChord{key};
        // The list covers indexes 0 to 2 only, so the size is tested before it is indexed.
        if (index < std::size(disputed) && disputed[index].contains(chord)) continue;
        const char32_t typed = keyboard.type(chord);
        if (typed == 0) continue;  // A dead key.
        EXPECT_EQ(keyCodeRemapTable(typed, layout), chord)
            << "key " << key << " types U+" << std::hex << int(typed);
      }
    }
  }
}

}  // namespace
}  // namespace zerb
