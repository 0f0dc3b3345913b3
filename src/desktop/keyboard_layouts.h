// The keyboard layouts that a remote computer can be told to use, and the keys that type a
// character in each.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zerb {

// A scan code of set 1, with kKeyExtended (0x100) added for a key of the extended block.
using ScanCode = uint16_t;

// Keys that are pressed in order and released in reverse.
using KeyChord = std::vector<ScanCode>;

inline constexpr ScanCode kScanEscape = 1;
inline constexpr ScanCode kScanBackspace = 14;
inline constexpr ScanCode kScanTab = 15;
inline constexpr ScanCode kScanReturn = 28;
inline constexpr ScanCode kScanControl = 29;
inline constexpr ScanCode kScanShift = 42;
inline constexpr ScanCode kScanRightShift = 54;
inline constexpr ScanCode kScanAlt = 56;  // Command on a Mac
inline constexpr ScanCode kScanSpace = 57;
inline constexpr ScanCode kScanWindows = 91;
inline constexpr ScanCode kScanOption = 125;  // on a Mac
inline constexpr ScanCode kScanAltGr = 0x100 | kScanAlt;

struct KeyboardLayout {
  std::string_view shortName;
  std::string_view longName;
  std::string_view alternativeName;
  uint32_t windowsLayoutId;
  // The characters of the main block at each level, key by key and row by row. A space stands for
  // a key that types nothing by itself there.
  std::u32string_view plain;
  std::u32string_view shifted;
  std::u32string_view altGr;
};

// US, UK, French, German, Italian and Spanish, in this order.
extern const std::span<const KeyboardLayout> language_maps;

int getNumberOfLanguages();

// The active layout: US at first, and never null.
extern std::atomic<const KeyboardLayout*> gLanguageMap;

// Makes the layout with this short, long or alternative name the active one and returns it.
// Returns null, changing nothing, when there is none.
const KeyboardLayout* setLanguage(std::string_view name);

// The keys that type `character`: its key, after Shift, Control or AltGr where it needs one. Empty
// when the layout does not hold it; such a character is sent as Unicode.
KeyChord keyCodeRemapTable(char32_t character, const KeyboardLayout& layout = *gLanguageMap);

}  // namespace zerb
