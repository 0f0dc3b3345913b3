// The table of the local keyboard: where the first key that types a character has it.
#include <gmock/gmock.h>

#include "platform/keyboard_table.h"

namespace zerb::platform {
namespace {

TEST(KeyboardTable, EachLayoutTypesLessAndItsNeighboursAtTheLevelOfItsFirstKey) {
  using enum KeyLevel;
  struct Row {
    const char* layouts;
    unsigned active;
    KeyLevel less;
    KeyLevel hash;
    KeyLevel plus;
    KeyLevel one;
    KeyLevel at;
  };
  // '<' is on the key left of Z for most layouts; UK and Brazilian keyboards type it only as Shift
  // with the key of ','. A French '#' and a German '@' take AltGr, and a Russian '<'
  // another layout.
  const Row rows[] = {
      {"us", 0, Plain, Shifted, Shifted, Plain, Shifted},
      {"gb", 0, Shifted, Plain, Shifted, Plain, Shifted},
      {"br", 0, Shifted, Shifted, Shifted, Plain, Shifted},
      {"de", 0, Plain, Plain, Plain, Plain, AltGr},
      {"fr", 0, Plain, AltGr, Shifted, Shifted, AltGr},
      {"jp", 0, Plain, Shifted, Shifted, Plain, Plain},
      {"us,ru", 0, Plain, Shifted, Shifted, Plain, Shifted},
      {"us,ru", 1, None, None, Shifted, Plain, None},
  };
  for (const Row& row : rows) {
    const std::optional<LocalKeyTable> table = keyTableOfLayouts(row.layouts, "", row.active);
    ASSERT_TRUE(table) << row.layouts;
    EXPECT_EQ((*table)['<'], row.less) << row.layouts << " " << row.active;
    EXPECT_EQ((*table)['#'], row.hash) << row.layouts << " " << row.active;
    EXPECT_EQ((*table)['+'], row.plus) << row.layouts << " " << row.active;
    EXPECT_EQ((*table)['1'], row.one) << row.layouts << " " << row.active;
    EXPECT_EQ((*table)['@'], row.at) << row.layouts << " " << row.active;
    EXPECT_EQ((*table)[' '], Either) << row.layouts;
  }
  EXPECT_FALSE(keyTableOfLayouts("us", "", 1));
  EXPECT_FALSE(keyTableOfLayouts("no-such-layout"));
}

}  // namespace
}  // namespace zerb::platform
