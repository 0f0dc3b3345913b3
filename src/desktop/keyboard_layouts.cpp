#include "desktop/keyboard_layouts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zerb {
namespace {

// clang-format off
// The keys of the main block, in the order in which a layout lists its characters.
constexpr std::array<ScanCode, 48> kMainBlock = {
    41,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 43,
    86, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};

// Dead keys, and keys on which systems disagree, are left blank: their characters go as Unicode.
constexpr std::array<KeyboardLayout, 6> kLayouts = {{
    {"us", "English (United States)", "English (United States)", 0x409,
     U"`1234567890-=" U"qwertyuiop[]" U"asdfghjkl;'\\" U" zxcvbnm,./",
     U"~!@#$%^&*()_+" U"QWERTYUIOP{}" U"ASDFGHJKL:\"|" U" ZXCVBNM<>?",
     U"             " U"            " U"            " U"           "},
    {"uk", "English (United Kingdom)", "English (United Kingdom)", 0x809,
     U"`1234567890-=" U"qwertyuiop[]" U"asdfghjkl;'#" U"\\zxcvbnm,./",
     U"¬!\"£$%^&*()_+" U"QWERTYUIOP{}" U"ASDFGHJKL:@~" U"|ZXCVBNM<>?",
     U"    €        " U"            " U"            " U"           "},
    {"fr", "French (France)", "French (France)", 0x40c,
     U"²&é\"'(-è_çà)=" U"azertyuiop $" U"qsdfghjklmù*" U"<wxcvbn,;:!",
     U" 1234567890°+" U"AZERTYUIOP £" U"QSDFGHJKLM%µ" U">WXCVBN?./§",
     U"   #{[| \\^@]}" U"  €        ¤" U"            " U"           "},
    {"de", "German (Germany)", "German", 0x407,
     U" 1234567890ß " U"qwertzuiopü+" U"asdfghjklöä#" U"<yxcvbnm,.-",
     U"°!\"§$%&/()=? " U"QWERTZUIOPÜ*" U"ASDFGHJKLÖÄ'" U">YXCVBNM;:_",
     U"  ²³   {[]}\\ " U"@ €        ~" U"            " U"|      µ   "},
    {"it", "Italian", "Italian", 0x410,
     U"\\1234567890'ì" U"qwertyuiopè+" U"asdfghjklòàù" U"<zxcvbnm,.-",
     U"|!\"£$%&/()=?^" U"QWERTYUIOPé*" U"ASDFGHJKLç°§" U">ZXCVBNM;:_",
     U"             " U"  €       []" U"         @# " U"           "},
    {"es", "Spanish (Spain)", "Spanish", 0x40a,
     U"º1234567890'¡" U"qwertyuiop +" U"asdfghjklñ ç" U"<zxcvbnm,.-",
     U"ª!\"·$%&/()=?¿" U"QWERTYUIOP *" U"ASDFGHJKLÑ Ç" U">ZXCVBNM;:_",
     U"\\|@#  ¬      " U"  €       []" U"          {}" U"           "},
}};
// clang-format on

static_assert(std::ranges::all_of(kLayouts, [](const KeyboardLayout& layout) {
  return layout.plain.size() == kMainBlock.size() && layout.shifted.size() == kMainBlock.size() &&
         layout.altGr.size() == kMainBlock.size();
}));

// The keys that are the same in every layout.
constexpr std::pair<char32_t, ScanCode> kCommonKeys[] = {
    {U' ', kScanSpace},   {U'\t', kScanTab},       {U'\n', kScanReturn},
    {U'\r', kScanReturn}, {U'\b', kScanBackspace}, {0x1B, kScanEscape},
};

// The key of `character` at one level, or 0.
ScanCode getScanCode(std::u32string_view level, char32_t character) {
  const size_t index = level.find(character);
  return index == level.npos ? 0 : kMainBlock[index];
}

}  // namespace

constinit const std::span<const KeyboardLayout> language_maps = kLayouts;
constinit std::atomic<const KeyboardLayout*> gLanguageMap = kLayouts.data();

int getNumberOfLanguages() {
  return kLayouts.size();
}

const KeyboardLayout* setLanguage(std::string_view name) {
  for (const KeyboardLayout& layout : kLayouts) {
    if (name == layout.shortName || name == layout.longName || name == layout.alternativeName) {
      return gLanguageMap = &layout;
    }
  }
  return nullptr;
}

KeyChord keyCodeRemapTable(char32_t character, const KeyboardLayout& layout) {
  for (const auto& [common, key] : kCommonKeys) {
    if (character == common) return {key};
  }
  if (character >= 1 && character <= 26) {
    return {kScanControl, getScanCode(layout.plain, U'a' + character - 1)};
  }
  if (const ScanCode key = getScanCode(layout.plain, character)) return {key};
  if (const ScanCode key = getScanCode(layout.shifted, character)) return {kScanShift, key};
  if (const ScanCode key = getScanCode(layout.altGr, character)) return {kScanAltGr, key};
  return {};
}

}  // namespace zerb
