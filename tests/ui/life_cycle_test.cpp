/*
 * Checks what screens are told, and in which order, as they are pushed, presented, put in tabs or
 * split views, rotated and destroyed. The screens are probes that write each call into one log
 * held by the fixture; a test drives the containers and compares the log with the expected text.
 * Reading the log empties it, so a comparison covers only what happened since the last reading,
 * and a bare calls() throws away the preparations.
 */
#include <QTimer>

#include "support/qt/screen_test.h"
#include "ui/animation.h"
#include "ui/navigation_controller.h"
#include "ui/overlay.h"
#include "ui/progress_hud.h"
#include "ui/split_view_controller.h"
#include "ui/tab_bar_controller.h"

namespace zerb::test {
namespace {

using namespace ui;

// Holds the log by reference, so all probes of a test write into the same list and their calls
// keep their common order. An entry is the title and the call, such as "A.load".
class Probe : public ViewController {
 public:
  Probe(const QString& name, QStringList& log) : log_(log) { setTitle(name); }

  std::function<void()> onDidAppear;

 private:
  void note(const char* call) { log_ << title() + '.' + call; }
  void viewDidLoad() override { note("load"); }
  void viewWillAppear(bool) override { note("willAppear"); }
  void viewDidAppear(bool) override {
    // Noted before the hook runs, because the hook may make the screen leave, and those calls must
    // follow this one in the log.
    note("didAppear");
    if (onDidAppear) onDidAppear();
  }
  void viewWillDisappear(bool) override { note("willDisappear"); }
  void viewDidDisappear(bool) override { note("didDisappear"); }
  void willRotateToInterfaceOrientation(Orientation) override { note("willRotate"); }
  void didRotateFromInterfaceOrientation(Orientation) override { note("didRotate"); }

  QStringList& log_;
};

class LifeCycle : public ScreenTest {
 protected:
  std::shared_ptr<Probe> probe(const QString& name) { return std::make_shared<Probe>(name, log_); }
  QString calls() { return std::exchange(log_, {}).join(' '); }
  // The full round when one screen replaces another: both hear "will" before either hears "did".
  // For A and B it is "A.willDisappear B.willAppear A.didDisappear B.didAppear".
  static QString change(const QString& from, const QString& to) {
    return QString("%1.willDisappear %2.willAppear %1.didDisappear %2.didAppear").arg(from, to);
  }

 private:
  QStringList log_;
};

TEST_F(LifeCycle, PushAndPopCallBothScreensInOrder) {
  const auto a = probe("A");
  EXPECT_FALSE(a->isViewLoaded());
  const auto stack = showInNavigation(a);
  EXPECT_EQ(calls(), "A.load A.willAppear A.didAppear");

  stack->pushViewController(probe("B"));
  EXPECT_EQ(calls(), "B.load " + change("A", "B"));
  stack->pushViewController(probe("C"));
  calls();
  tap("Back");
  EXPECT_EQ(calls(), change("C", "B"));
  pressKey(Qt::Key_Escape);
  EXPECT_EQ(calls(), change("B", "A"));
  // A is the last screen on the stack, so this pop does nothing and nobody is told.
  stack->popViewController();
  EXPECT_EQ(calls(), "");
}

TEST_F(LifeCycle, EscapePressesCancelButNeverSave) {
  const auto editor = probe("A");
  showInNavigation(editor);
  QStringList pressed;
  const auto button = [&](BarButtonItem::System system, const QString& name) {
    // The name is copied because it refers to a temporary string that ends with the call to
    // button(); the list outlives the buttons' use and is taken by reference.
    return new BarButtonItem(system, editor.get(), [&pressed, name] { pressed << name; });
  };
  editor->navigationItem()->setRightBarButtonItem(button(BarButtonItem::System::Save, "save"));
  // With only Save on the bar and no screen to go back to, this Escape must press nothing.
  pressKey(Qt::Key_Escape);
  editor->navigationItem()->setLeftBarButtonItem(button(BarButtonItem::System::Cancel, "cancel"));
  pressKey(Qt::Key_Escape);
  EXPECT_EQ(pressed, QStringList{"cancel"});
}

TEST_F(LifeCycle, OnlyAModalThatFillsTheWindowHidesItsPresenter) {
  for (const Form form : {kPhonePortrait, kTabletLandscape}) {
    useForm(form);
    // On the phone the page sheet fills the window, so A gets a full round; on the tablet A stays
    // visible around the sheet and must hear nothing.
    const bool covers = form.device == Device::Phone;
    const auto a = probe("A");
    const auto b = probe("B");
    const auto stack = showInNavigation(a);
    const auto sheet = std::make_shared<NavigationController>(b);
    sheet->setModalPresentationStyle(ModalStyle::PageSheet);
    calls();

    stack->presentModalViewController(sheet);
    EXPECT_EQ(calls(), "B.load " + (covers ? change("A", "B") : "B.willAppear B.didAppear"));
    EXPECT_EQ(a->modalViewController(), sheet.get());
    EXPECT_EQ(window().frontViewController(), b.get());
    // The dismissal is asked of the screen inside the sheet, not of the presenter, and still
    // closes the whole sheet.
    b->dismissModalViewController();
    EXPECT_EQ(calls(), covers ? change("B", "A") : "B.willDisappear B.didDisappear");
    EXPECT_FALSE(window().topOverlay());
  }
}

TEST_F(LifeCycle, ThePresenterDismissesEverythingAboveIt) {
  const auto a = probe("A");
  const auto b = probe("B");
  show(a);
  a->presentModalViewController(b);
  b->presentModalViewController(probe("C"));
  calls();
  a->dismissModalViewController();
  // B was already covered by C, so it goes without a call and the round runs straight from C to A.
  EXPECT_EQ(calls(), change("C", "A"));
}

TEST_F(LifeCycle, TabsLoadLazilyAndHiddenTabsHearNothing) {
  const auto second = std::make_shared<NavigationController>(probe("B"));
  const auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({probe("A"), second});
  show(tabs);
  EXPECT_EQ(calls(), "A.load A.willAppear A.didAppear");

  const auto c = probe("C");
  c->setHidesBottomBarWhenPushed(true);
  second->pushViewController(c);
  // The second tab has not been shown yet, so the push neither loads C nor tells anyone.
  EXPECT_EQ(calls(), "");
  tap("B", Pointer::Finger);
  // B is never loaded, because C is already on top when its tab is first opened.
  EXPECT_EQ(calls(), "C.load " + change("A", "C"));
  EXPECT_FALSE(tabs->tabBar()->isVisible());
  EXPECT_EQ(c->view()->height(), window().height() - theme::kNavigationBarHeight);
  tap("Back");
  EXPECT_TRUE(tabs->tabBar()->isVisible());
}

TEST_F(LifeCycle, AScreenThatLeavesWhileAppearingGetsWholeRounds) {
  const auto stack = showInNavigation(probe("A"));
  auto b = probe("B");
  // The screen pops itself from inside its own didAppear, while the push is still under way.
  b->onDidAppear = [screen = b.get()] { screen->navigationController()->popViewController(); };
  const QPointer alive(b.get());
  calls();
  // The test gives up its own reference here, so from now on only the kit keeps B alive.
  stack->pushViewController(std::move(b));
  EXPECT_EQ(calls(), "B.load " + change("A", "B") + ' ' + change("B", "A"));
  // B must survive until its own call has returned; it is released only once settle() has let
  // pending work run.
  EXPECT_TRUE(alive);
  settle();
  EXPECT_FALSE(alive);
}

TEST_F(LifeCycle, AScreenMovesToANewContainerWithItsView) {
  const auto a = probe("A");
  const auto first = showInNavigation(a);
  // Showing A in a second stack takes it out of the first one, which is left empty.
  const auto second = showInNavigation(a);
  EXPECT_TRUE(first->viewControllers().empty());
  EXPECT_EQ(a->navigationController(), second.get());
  EXPECT_TRUE(a->view()->isVisible());
}

TEST_F(LifeCycle, TheSplitViewsMasterLivesInAPopoverInPortrait) {
  const auto master = probe("M");
  const auto detail = probe("D");
  const auto split = std::make_shared<SplitViewController>();
  split->setViewControllers(master, std::make_shared<NavigationController>(detail));
  QObject::connect(split.get(), &SplitViewController::willHideViewController,
                   [&](BarButtonItem* item) {
                     item->setTitle("List");
                     detail->navigationItem()->setLeftBarButtonItem(item);
                   });
  QObject::connect(split.get(), &SplitViewController::willShowViewController,
                   [&] { detail->navigationItem()->setLeftBarButtonItem(nullptr); });
  show(split);
  calls();

  rotate(Orientation::Portrait);
  // Both screens hear of the rotation before the master leaves. The detail stays on screen
  // throughout, so it gets no appearance calls.
  EXPECT_EQ(calls(),
            "M.willRotate D.willRotate M.willDisappear M.didDisappear M.didRotate D.didRotate");
  tap("List");
  EXPECT_EQ(calls(), "M.willAppear M.didAppear");
  // A tap on the detail, outside the popover, closes it.
  tapAt(&window(), {700, 900});
  EXPECT_EQ(calls(), "M.willDisappear M.didDisappear");

  // Rotates back while the popover is open: it must close, and the master must return to its pane
  // at full height.
  tap("List");
  rotate(Orientation::Landscape);
  EXPECT_FALSE(window().topOverlay());
  EXPECT_FALSE(sees("List"));
  EXPECT_TRUE(master->isOnScreen() && master->view()->isVisible());
  EXPECT_EQ(master->view()->size(), QSize(theme::kMasterWidth, window().height()));
}

TEST_F(LifeCycle, TheMastersPopoverHasTheSizeThatTheMasterAsksFor) {
  const auto master = probe("M");
  master->setPreferredContentSize({300, 200});
  const auto split = std::make_shared<SplitViewController>();
  split->setViewControllers(master, probe("D"));
  split->offerMasterOnOwnBar("List");
  showInNavigation(split);
  rotate(Orientation::Portrait);
  tap("List");
  ASSERT_TRUE(window().topOverlay());
  EXPECT_EQ(window().topOverlay()->panel()->size(), QSize(300, 200));
}

// Leaves animations, a timer, a popover, a progress display and an alert pending on a screen, then
// destroys it. None of the callbacks may run afterwards.
TEST_F(LifeCycle, WhatADestroyedScreenLeftPendingEndsSilently) {
  const auto stack = showInNavigation(probe("A"));
  setAnimationsEnabled(true);
  int callbacks = 0;
  const auto count = [&] { ++callbacks; };
  auto doomed = probe("B");
  stack->pushViewController(doomed);
  animateOpacity(doomed->view(), 0.5, Duration(30), count);
  QTimer::singleShot(30, doomed.get(), count);
  (new Popover(probe("P"), doomed.get()))->presentFromRect({10, 10, 10, 10}, doomed->view());
  (new ProgressHud(doomed.get()))->show();
  auto* question = new Alert("Title", "Message", {"OK"}, doomed.get());
  QObject::connect(question, &Alert::dismissed, count);
  question->show();

  stack->popViewController();
  // The stack let go of the screen in the pop, so this drops the test's own reference.
  doomed.reset();
  settle();
  EXPECT_FALSE(window().topOverlay());
  bool outlasted = false;
  // An unrelated animation of 400 ms serves as a clock: it runs well past the 30 ms of the pending
  // ones, so a late callback would have been counted by its end.
  animate(
      &window(), "probe", Duration(400), [](qreal) {}, [&] { outlasted = true; });
  ASSERT_TRUE(spinUntil([&] { return outlasted; }));
  EXPECT_EQ(callbacks, 0);
}

TEST_F(LifeCycle, ContentStaysAboveTheKeyboardUnlessItOptsOut) {
  useForm(kPhonePortrait);
  const auto a = probe("A");
  const auto stack = showInNavigation(a);
  // The keyboard covers the lower 200 of the window's 480, so content that avoids it ends at 280.
  window().setKeyboardFrame({0, 280, 320, 200});
  EXPECT_EQ(stack->view()->height(), 280);

  const auto b = probe("B");
  b->setAvoidsKeyboard(false);
  stack->pushViewController(b);
  // B opts out, and the stack gets the full 480 back while the keyboard is still up.
  EXPECT_EQ(stack->view()->height(), 480);
  (new Alert("Title", "Message", {"OK"}))->show();
  QWidget* button = find("OK");
  // The alert still avoids the keyboard although the screen below it does not.
  EXPECT_LT(button->mapTo(&window(), button->rect().bottomLeft()).y(), 280);
}

}  // namespace
}  // namespace zerb::test
