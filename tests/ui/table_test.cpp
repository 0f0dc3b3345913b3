/*
 * Drives a table by pointer and keyboard and compares its scroll position and selection with the
 * names and events that the list model recorded. It covers selecting, scrolling, deleting,
 * reordering, making cells as needed and reloading at awkward moments; the last test does the same
 * for a picker. Table tests call showList() first, since the table pointer is null until then.
 */
#include <QScrollBar>
#include <QTest>

#include "support/qt/screen_test.h"
#include "ui/animation.h"
#include "ui/picker.h"
#include "ui/sample_screens.h"

namespace zerb::test {
namespace {

using namespace ui;

class Table : public ScreenTest {
 protected:
  void showList(const QStringList& names) {
    useForm(kPhonePortrait);
    list = std::make_shared<NameList>(names);
    // Belongs to the list's controller, so the pointer is good only while `list` holds it.
    table = list->tableView();
    showInNavigation(list);
  }

  std::shared_ptr<NameList> list;
  TableView* table = nullptr;
};

// Every TEST_P of this suite runs twice, once by mouse and once by finger, with the same
// expectations.
class TableByPointer : public Table, public testing::WithParamInterface<Pointer> {};
INSTANTIATE_TEST_SUITE_P(MouseAndFinger, TableByPointer,
                         testing::Values(Pointer::Mouse, Pointer::Finger));

TEST_P(TableByPointer, TapsSelectAndDragsOnlyScroll) {
  showList(NameList::numbered(100));
  tap("Row 1", GetParam());
  tap("Details of Row 2", GetParam());
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));

  drag(table, {100, 300}, {100, 100}, GetParam());
  // This drag starts on a detail button, which must not count as pressed. Each drag goes up by
  // 200, so the table stands at exactly 400.
  drag(find("Details of Row 10"), {20, 20}, {20, -180}, GetParam());
  EXPECT_EQ(table->verticalScrollBar()->value(), 400);
  tap("Row 12", GetParam());
  EXPECT_EQ(list->events.join(", "), "select Row 1, details Row 2, select Row 12");
}

TEST_P(TableByPointer, DeletesAndReorders) {
  showList({"a", "b", "c", "d", "e"});
  // A swipe to the left across a row uncovers its Delete button.
  drag(find("b"), {200, 20}, {80, 22}, GetParam());
  tap("a", GetParam());  // only puts the button away
  EXPECT_FALSE(sees("Delete"));
  drag(find("b"), {200, 20}, {80, 22}, GetParam());
  tap("Delete", GetParam());
  EXPECT_EQ(list->names.join(""), "acde");

  table->setEditing(true);
  // In editing mode the row's own control only uncovers the button, and the second tap deletes:
  // "acde" becomes "acd".
  tap("Delete e", GetParam());
  tap("Delete", GetParam());
  // Far below the last row, the drop counts as the end: "acd" becomes "cda". The shorter drag back
  // up then moves it by one row.
  drag(find("Move a"), {20, 20}, {20, 300}, GetParam());
  EXPECT_EQ(list->names.join(""), "cda");
  drag(find("Move a"), {20, 20}, {20, -30}, GetParam());
  EXPECT_EQ(list->names.join(""), "cad");
  // The table's own cells must agree with the model after the move.
  EXPECT_EQ(table->cellForRow({0, 1})->text(), "a");
  EXPECT_TRUE(list->events.isEmpty());
}

TEST_F(Table, WorksByKeyboard) {
  showList({"a", "b", "c"});
  // The first Down goes to row a, the second to b; End goes to c, whose details Right opens.
  for (const auto key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return, Qt::Key_End, Qt::Key_Right})
    pressKey(key);
  EXPECT_EQ(list->events.join(", "), "select b, details c");

  // Delete asks first: Escape keeps c, and Return confirms for a.
  for (const auto key :
       {Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Home, Qt::Key_Delete, Qt::Key_Return})
    pressKey(key);
  EXPECT_EQ(list->names.join(""), "bc");
  table->setEditing(true);
  // The two presses together take b one place down, and not past the end.
  pressKey(Qt::Key_Down, Qt::ControlModifier);
  pressKey(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(list->names.join(""), "cb");
}

TEST_F(Table, MakesOnlyTheRowsInSight) {
  showList(NameList::numbered(10'000));
  pressKey(Qt::Key_End);
  pressKey(Qt::Key_Return);
  EXPECT_EQ(list->events.join(""), "select Row 9999");
  // Bounds on the work and the memory: jumping through 10,000 rows may make few cells and keep
  // fewer still.
  EXPECT_LT(list->cellsMade, 40);
  EXPECT_LT(table->findChildren<TableCell*>().size(), 14);
}

TEST_F(Table, SurvivesAModelThatShrinksBeforeItsReload) {
  showList(NameList::numbered(100));
  // From here until reloadData() the table works from a layout of 100 rows while the model has
  // one, so it must not ask for or report rows that are gone.
  list->names = {"only"};
  drag(table, {100, 400}, {100, 10});
  tapAt(table, {100, 100});
  EXPECT_TRUE(list->events.isEmpty());
  table->reloadData();
  EXPECT_TRUE(visibleTexts().contains("only"));
}

TEST_F(Table, ATapSurvivesAReload) {
  showList({"a", "b"});
  const QPoint point = table->mapTo(&window(), table->rectForRow({0, 1}).center());
  QTest::mousePress(window().windowHandle(), Qt::LeftButton, {}, point);
  // The reload falls between press and release, so the tap must be tied to the row and not to a
  // cell that may have been replaced.
  table->reloadData();
  settle();
  QTest::mouseRelease(window().windowHandle(), Qt::LeftButton, {}, point);
  EXPECT_EQ(list->events.join(""), "select b");
}

TEST_F(Table, GlidesOnAfterAFling) {
  showList(NameList::numbered(1000));
  setAnimationsEnabled(true);
  // A loaded machine can stall long enough for a fling to count as a drag that came to rest.
  const QScrollBar* bar = table->verticalScrollBar();
  bool glided = false;
  for (int attempt = 0; attempt < 10 && !glided; ++attempt) {
    drag(table, {100, 400}, {100, 100}, Pointer::Finger);
    // `from` is read when the drag has ended, so only movement after the finger was lifted counts.
    glided = spinUntil([&, from = bar->value()] { return bar->value() > from + 20; },
                       std::chrono::seconds(1));
  }
  EXPECT_TRUE(glided);
  EXPECT_TRUE(list->events.isEmpty());
}

TEST_F(Table, PickerReportsOnlyTheUsersChoice) {
  useForm(kPhonePortrait);
  const auto screen = std::make_shared<ViewController>();
  auto* picker = new Picker(NameList::numbered(30), screen->view());
  picker->resize(320, 216);
  QList<int> picked;
  // Connected before the index is set from code, so that a signal wrongly sent for that change
  // would be recorded too.
  QObject::connect(picker, &Picker::picked, [&](int index) { picked << index; });
  picker->setCurrentIndex(20);
  show(screen);
  EXPECT_TRUE(visibleTexts().contains("Row 20"));
  tap("Row 3");
  EXPECT_EQ(picked, QList<int>{3});
  EXPECT_EQ(picker->currentText(), "Row 3");
}

}  // namespace
}  // namespace zerb::test
