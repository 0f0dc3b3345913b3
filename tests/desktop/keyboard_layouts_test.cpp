#include "desktop/keyboard_layouts.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>

namespace zerb {
namespace {

// The system's own idea of a layout.
class SystemKeyboard {
 public:
  explicit SystemKeyboard(std::string_view shortName) {
    const std::string name(shortName == "uk" ? "gb" : shortName);
    const xkb_rule_names names{"evdev", "pc105", name.c_str(), "", ""};
    keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  }

  char32_t type(const KeyChord& chord) const {
    const std::unique_ptr<xkb_state, void (*)(xkb_state*)> state(xkb_state_new(keymap_.get()),
                                                                 xkb_state_unref);
    char32_t typed = 0;
    for (const ScanCode key : chord) {
      const xkb_keycode_t code = key == kScanAltGr ? 108 : key + 8;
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
    for (char32_t character = 1; character <= U'€'; ++character) {
      const KeyChord chord = keyCodeRemapTable(character, layout);
      if (chord.empty()) {
        // Dead keys in several layouts; the Italian braces differ from system to system.
        const std::u32string_view excused = layout.shortName == "it" ? U"`~{}" : U"^`~";
        const bool isExcused = excused.find(character) != excused.npos;
        EXPECT_TRUE(character < U' ' || character > U'~' || isExcused) << int(character);
      } else {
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
  EXPECT_EQ(setLanguage("Klingon"), nullptr);
  EXPECT_EQ(gLanguageMap.load()->windowsLayoutId, 0x407u);
  EXPECT_EQ(keyCodeRemapTable(U'@'), (KeyChord{kScanAltGr, 16}));
  setLanguage("us");
}

}  // namespace
}  // namespace zerb
