/*
 * Tests pieces that several screens use, on one plain view controller instead of the running
 * application. The first tests cover the snapshot and passcode helpers, which speak to the user
 * through alerts, and the later ones the cells and their colours. EditorRows supplies a table with
 * one row of each kind for the tests that press or select a row. An alert has to be closed before
 * the next step, which takeMessage() does.
 */
#include <gmock/gmock.h>

#include <QImage>
#include <QTest>

#include "model/settings_access.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/builders.h"
#include "screens/common/page_layout.h"
#include "screens/connections/connection_item_cell.h"
#include "screens/connections/text_field_cell.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"

namespace zerb::test {
namespace {

using namespace ConnectionManagerHelper;
using testing::ElementsAre;
using testing::HasSubstr;

class SharedPieces : public ScreenTest {
 protected:
  SharedPieces() { show(screen_); }

  // Reads the text before the answer closes the alert, and returns a std::string, which HasSubstr
  // can match.
  std::string takeMessage() {
    const QString message = alertMessage();
    answer("OK");
    return message.toStdString();
  }

  TestProfile profile_;
  ui::ViewControllerPtr screen_ = std::make_shared<ui::ViewController>();
};

TEST_F(SharedPieces, ASnapshotSaysTruthfullyWhetherItWasSaved) {
  QImage desktop(40, 30, QImage::Format_RGB555);
  desktop.fill(Qt::red);
  // A plain file where the folder belongs makes the save fail. The empty path and the alert both
  // have to say so.
  platform::writeFileAtomically(platform::picturesFolder(), "a file in the album's place");
  EXPECT_EQ(saveCGContextToPhotoAlbum(desktop), "");
  EXPECT_THAT(takeMessage(), HasSubstr("could not be saved"));

  // With the file out of the way the folder can be created.
  QFile::remove(platform::picturesFolder());
  setSettingsBool(true, setting::kSoundEffects);
  const QString path = saveCGContextToPhotoAlbum(desktop);
  EXPECT_EQ(takeMessage(), localized("SNAPSHOT_COMPLETION_ALERT").toStdString());
  // The picture read back may have another pixel format, so it is converted to that of the
  // original before the two are compared.
  EXPECT_EQ(QImage(path).convertToFormat(desktop.format()), desktop);
  EXPECT_THAT(profile_.playedSounds, ElementsAre("CameraShutter"));
  // A second snapshot gets a path of its own and does not replace the first.
  EXPECT_NE(saveCGContextToPhotoAlbum(desktop), path);
}

TEST_F(SharedPieces, ATokenPasscodeIsLongEnoughAndNeverSentTwiceInARow) {
  // An empty code is refused without an alert, a short one with an explanation.
  EXPECT_FALSE(checkRSA_PIN(""));
  EXPECT_EQ(alert(), nullptr);
  EXPECT_FALSE(checkRSA_PIN("12345"));
  EXPECT_THAT(takeMessage(), HasSubstr("6 characters"));
  // An accepted code is remembered, so the same call gives true and then false. Six characters are
  // just enough.
  EXPECT_TRUE(checkRSA_PIN("123456"));
  EXPECT_FALSE(checkRSA_PIN("123456"));
  EXPECT_THAT(takeMessage(), HasSubstr("has been used"));
  EXPECT_TRUE(checkRSA_PIN("654321"));
}

TEST_F(SharedPieces, TheLogoToolbarAndTheTextFieldCellCanBeOperated) {
  int presses = 0;
  auto* cell = new TextFieldCell;
  cell->textField()->setPlaceholderText("Value");
  ui::Picker* picker = cell->setupPickerView();
  picker->setItems({"One", "Two"});
  fillView(screen_->view(), cell, createToolbarWithZerbLogoAtCenter([&] { ++presses; }));

  tap("About");
  fill("Value", "typed");
  tap("Two");
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(cell->textField()->text(), "typed");
  EXPECT_EQ(picker->currentText(), "Two");
  // QRect::right() is left + width - 1, hence the extra 1 below. In a content view 320 wide, a
  // field at 10 with a width of 300 has its right at 309, and 320 - 309 - 1 leaves the same margin
  // of 10.
  const QRect field = cell->textField()->geometry();
  EXPECT_EQ(field.left(), 10);
  EXPECT_EQ(cell->contentView()->width() - field.right() - 1, 10);
}

// An editor row with a value, and a text field row. A tap selects nothing, as in the editor.
class EditorRows : public ui::TableSource {
 public:
  // The table is a member with an initializer, so it exists before this body runs.
  EditorRows() { table->setSource(this); }

  int numberOfRowsInSection(int) override { return 2; }
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override {
    // Row 1 is the text field and row 0 the item; the casts in the tests below rely on this order.
    if (path.row == 1) return std::make_unique<TextFieldCell>();
    auto cell = std::make_unique<ConnectionItemCell>("Host");
    cell->setValue("example.test");
    return cell;
  }
  // Deselects at once, so that a row is highlighted just while it is pressed. A selection that
  // lasts has to be made with selectRow().
  void didSelectRow(ui::IndexPath) override { table->deselectRow(); }

  ui::TableView* const table = new ui::TableView(ui::TableView::Style::Grouped);
};

TEST_F(SharedPieces, EditorRowsShowWhiteTextsWhilePressedOrSelected) {
  using namespace ui::theme;
  using Colours = std::pair<QColor, QColor>;
  EditorRows rows;
  fillView(screen_->view(), rows.table);
  ASSERT_TRUE(sees("Host"));
  auto* item = static_cast<ConnectionItemCell*>(rows.table->cellForRow({0, 0}));
  auto* field = static_cast<TextFieldCell*>(rows.table->cellForRow({0, 1}));
  // Reads both colours anew on each call: the item's own text colour first, then that of its
  // content view.
  const auto itemColours = [&] {
    return Colours(item->textColor(), item->contentView()->palette().color(QPalette::WindowText));
  };
  const auto fieldColour = [&] { return field->textField()->palette().color(QPalette::Text); };
  EXPECT_EQ(itemColours(), Colours(kSecondaryText, kText));
  EXPECT_EQ(fieldColour(), kSecondaryText);

  QTest::mousePress(item, Qt::LeftButton, {}, item->rect().center());
  EXPECT_EQ(itemColours(), Colours(kOnAccent, kOnAccent));
  QTest::mouseRelease(item, Qt::LeftButton, {}, item->rect().center());
  // The release selects the row and didSelectRow() deselects it, which brings the normal colours
  // back.
  EXPECT_EQ(itemColours(), Colours(kSecondaryText, kText));

  rows.table->selectRow({0, 0});
  EXPECT_EQ(itemColours(), Colours(kOnAccent, kOnAccent));
  // Selecting the second row takes the selection from the first, whose colours have to return
  // without a call to deselectRow().
  rows.table->selectRow({0, 1});
  EXPECT_EQ(itemColours(), Colours(kSecondaryText, kText));
  EXPECT_EQ(fieldColour(), kOnAccent);
  rows.table->deselectRow();
  EXPECT_EQ(fieldColour(), kSecondaryText);
}

// The fill of a pressed row ends on one straight line: no separator cuts into it beside the inset.
TEST_F(SharedPieces, APressedEditorRowEndsOnOneLine) {
  EditorRows rows;
  fillView(screen_->view(), rows.table);
  ASSERT_TRUE(sees("Host"));
  QWidget* row = rows.table->cellForRow({0, 0})->parentWidget();
  QTest::mousePress(row, Qt::LeftButton, {}, row->rect().center());
  // Grabbed while the button is down; the pixels are compared after the release.
  const QImage picture = row->grab().toImage();
  QTest::mouseRelease(row, Qt::LeftButton, {}, row->rect().center());
  const int bottom = picture.height() - 1;
  // Sampled close to the left edge and halfway down, beside the text, so that it is the plain
  // fill.
  const QColor fill = picture.pixelColor(2, bottom / 2);
  // Looks at the lowest line of pixels near the left edge, in the middle and near the right end,
  // where a separator would show as another colour.
  for (const int x : {2, 8, picture.width() / 2, picture.width() - 30}) {
    EXPECT_EQ(picture.pixelColor(x, bottom), fill) << x;
  }
}

}  // namespace
}  // namespace zerb::test
