// The table of the local keyboard: where the first key that types a character has it.
#include <gmock/gmock.h>

#include <QGuiApplication>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/keyboard_table.h"
#include "support/desktop_servers.h"
#include "support/paths.h"
#include "support/qt/screen_test.h"

namespace zerb {

void PrintTo(KeyLevel level, std::ostream* out) {
  constexpr const char* kNames[] = {"None", "Plain", "Shifted", "Either", "AltGr", "ShiftedAltGr"};
  *out << kNames[static_cast<size_t>(level)];
}

namespace platform {
namespace {

// One letter for each level: '-' for none, 'P' without Shift, 'S' only with it, 'A' with AltGr and
// '4' with Shift and AltGr.
KeyLevel levelOfLetter(char letter) {
  using enum KeyLevel;
  switch (letter) {
    case 'P': return Plain;
    case 'S': return Shifted;
    case 'A': return AltGr;
    case '4': return ShiftedAltGr;
    default: return None;
  }
}

TEST(KeyboardTable, EachLayoutHasACharacterOnTheFirstLevelOfAnyKeyThatTypesIt) {
  // The last two are '°' and 'µ'.
  constexpr std::array<unsigned char, 9> kCharacters = {'<', '#', '+',  '1', '@',
                                                        '^', '"', 0xB0, 0xB5};
  struct Row {
    const char* layouts;
    const char* variants;
    unsigned active;
    const char* levels;  // of kCharacters, in that order
  };
  // '<' is on the key left of Z for most layouts. A fourth level is looked at after every key's
  // third, and that after every key's second.
  const Row rows[] = {
      {"us", "", 0, "PSSPSSS--"},
      // '<' only as Shift with ',', though Z, an earlier key, has it on its fourth level.
      {"gb", "", 0, "SPSPSSS4A"},
      // '<' as for UK; '^' only on a fourth level; '°' on the fourth level of 0 and the third of a
      // later key; 'µ' on the third and fourth level of M.
      {"br", "", 0, "SSSPS4SAA"},
      // '@' with AltGr; '°' on the fourth level of 0 and the second of a later key.
      {"de", "", 0, "PPPPA-SSA"},
      // '#' with AltGr; '°' as for German; 'µ' on the third level of M and the second of a later
      // key.
      {"fr", "", 0, "PASSAAPSS"},
      {"jp", "", 0, "PSSPPPS--"},
      {"us,ru", "", 0, "PSSPSSS--"},
      // Russian has '<', '#', '@' and '^' on no level.
      {"us,ru", "", 1, "--SP--S--"},
      // '^', '"' and '°' only on a fourth level; 'µ' on the third and fourth level of M.
      {"us", "intl", 0, "SSSPS444A"},
  };
  for (const Row& row : rows) {
    const std::optional<LocalKeyTable> table =
        keyTableOfLayouts(row.layouts, row.variants, row.active);
    ASSERT_TRUE(table) << row.layouts << " " << row.variants;
    for (size_t i = 0; i < kCharacters.size(); ++i) {
      EXPECT_EQ((*table)[kCharacters[i]], levelOfLetter(row.levels[i]))
          << row.layouts << " " << row.variants << " " << row.active << ": character "
          << int{kCharacters[i]};
    }
    EXPECT_EQ((*table)[' '], KeyLevel::Either) << row.layouts;
  }
  EXPECT_FALSE(keyTableOfLayouts("us", "", 1));
  EXPECT_FALSE(keyTableOfLayouts("no-such-layout"));
}

// The key map that an on-screen keyboard loads, a key for each character on one level of its own,
// counts as none, until a character in it takes Shift: on the second level or the fourth, not on
// the third.
TEST(KeyboardTable, AKeyMapInWhichNoCharacterTakesShiftCountsAsNone) {
  std::ifstream file(test::sourcePath("tests/support/data/one_level_keymap.xkb"));
  std::stringstream text;
  text << file.rdbuf();
  const std::string oneLevel = text.str();
  const std::string keyOfA = "key <C61> { [ a ] };";
  ASSERT_NE(oneLevel.find(keyOfA), std::string::npos);

  struct Row {
    const char* keyOfA;
    std::optional<KeyLevel> eacute;  // nothing for no table
  };
  const Row rows[] = {
      {"key <C61> { [ a ] };", std::nullopt},
      {"key <C61> { [ a, eacute ] };", KeyLevel::Shifted},
      {"key <C61> { [ a, a, eacute ] };", std::nullopt},
      {"key <C61> { [ a, a, a, eacute ] };", KeyLevel::ShiftedAltGr},
  };
  for (const Row& row : rows) {
    std::string keymap = oneLevel;
    keymap.replace(keymap.find(keyOfA), keyOfA.size(), row.keyOfA);
    const std::optional<LocalKeyTable> table = keyTableOfKeymap(keymap);
    ASSERT_EQ(table.has_value(), row.eacute.has_value()) << row.keyOfA;
    if (table) {
      EXPECT_EQ((*table)[0xE9], *row.eacute) << row.keyOfA;
    }
  }
  EXPECT_FALSE(keyTableOfKeymap("xkb_keymap {"));
}

// The levels of `characters` in the table in force, a letter each as for `levelOfLetter` and '?'
// for either.
std::string levelsOf(std::string_view characters) {
  const std::optional<LocalKeyTable> table = localKeyTable();
  if (!table) return "no table";
  std::string levels;
  for (const char character : characters) {
    constexpr std::string_view kLetters = "-PS?A4";  // in the order of KeyLevel
    levels += kLetters[static_cast<size_t>((*table)[static_cast<unsigned char>(character)])];
  }
  return levels;
}

// Run by the next test, on the X display that it starts with `us,gb` and the first in force. Each
// change is made by another client of that display, and the table must follow it with nothing but
// the event loop running: the text area and the key panels send without a hardware key, and only a
// hardware key reads the table itself.
TEST(LocalKeyboardOnItsDisplay, ReadsTheTableAgainWhenTheDisplayChangesTheLayout) {
  if (QGuiApplication::platformName() != "xcb") {
    GTEST_SKIP() << "run on an X display by LocalKeyboard.FollowsTheLayoutInForceOnItsDisplay";
  }
  const std::string display = getenv("DISPLAY");
  constexpr std::string_view kCharacters = "<#@";
  struct Step {
    const char* change;
    std::function<void()> make;
    const char* levels;  // of kCharacters
  };
  const Step steps[] = {
      {"UK put in force", [&] { test::lockGroupOn(display, 1); }, "SPS"},
      {"US put in force again", [&] { test::lockGroupOn(display, 0); }, "PSS"},
      {"German loaded",
       [&] {
         test::run({.argv = {"setxkbmap", "-display", display, "-layout", "de"}});
       },
       "PPA"},
  };

  const LocalKeyboard keyboard;
  ASSERT_EQ(levelsOf(kCharacters), "PSS");
  for (const Step& step : steps) {
    step.make();
    ASSERT_TRUE(
        test::spinUntil([&] { return levelsOf(kCharacters) == step.levels; }, test::kPatience))
        << step.change << ": " << levelsOf(kCharacters);
  }
}

// The table is read from the program's own X display, so the test runs itself again with an X
// display of its own.
TEST(LocalKeyboard, FollowsTheLayoutInForceOnItsDisplay) {
  test::XvfbServer screen;
  screen.setLayout("us,gb");
  test::Process child(
      {.argv = {std::filesystem::read_symlink("/proc/self/exe"),
                "--gtest_filter=LocalKeyboardOnItsDisplay.*"},
       .env = {{"TESSARAVUND_TEST_PLATFORM", "xcb"},
               {"DISPLAY", screen.display()},
               {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
               // It writes no report of its own and runs its test whatever share this one runs.
               {"GTEST_OUTPUT", ""},
               {"GTEST_TOTAL_SHARDS", ""},
               {"GTEST_SHARD_INDEX", ""}}});
  const std::optional<int> exit = child.wait(2 * test::kPatience);
  const std::string output = child.output();
  EXPECT_TRUE(exit == 0 && output.find("[       OK ] LocalKeyboardOnItsDisplay.") != output.npos)
      << output;
}

}  // namespace
}  // namespace platform
}  // namespace zerb
