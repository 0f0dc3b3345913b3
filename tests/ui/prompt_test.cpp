/*
 * Raises alerts, action sheets, the certificate question and the progress panel over a list,
 * answers them by mouse, finger, keys or code, and checks what they report. The fixture's helpers
 * connect a prompt before showing it and append the index of each pressed button to `clicks`. The
 * list behind serves as a witness: its events, visible rows and focus show whether input leaked
 * past a prompt and whether the focus came back.
 */
#include "support/qt/screen_test.h"
#include "ui/certificate_question.h"
#include "ui/progress_hud.h"
#include "ui/sample_screens.h"

namespace zerb::test {
namespace {

using namespace ui;

class Prompts : public ScreenTest {
 protected:
  void SetUp() override {
    useForm(kPhonePortrait);
    show(list);
  }

  // Returns the prompt as its own type, so callers keep the methods of Alert or ActionSheet.
  // Nobody here deletes it: prompts go away by themselves once answered or dismissed.
  template <typename Kind>
  Kind* raise(Kind* prompt) {
    prompt->onClicked([this](int index) { clicks << index; });
    prompt->show();
    return prompt;
  }
  Alert* raiseAlert(const QString& title = "Title") {
    return raise(new Alert(title, "Message", {"No", "Yes"}));
  }
  // The cancel button is added last and so takes the index after the choices: 2 with the default
  // two.
  ActionSheet* raiseSheet(const QStringList& choices = {"One", "Two"}) {
    auto* sheet = new ActionSheet("Title", choices);
    sheet->addCancelButton("Cancel");
    return raise(sheet);
  }

  std::shared_ptr<NameList> list = std::make_shared<NameList>(NameList::numbered(20));
  QList<int> clicks;
};

TEST_F(Prompts, AreAnsweredByMouseAndFingerAndShieldTheScreen) {
  for (const Pointer pointer : {Pointer::Mouse, Pointer::Finger}) {
    clicks.clear();
    raiseAlert();
    // Neither a tap nor a drag outside an alert answers it, whereas the same tap outside a sheet
    // further down counts as Cancel. Hence 1 for Yes, 0 for One and 2 for Cancel.
    tapAt(&window(), {100, 20}, pointer);
    drag(&window(), {100, 460}, {100, 20}, pointer);
    tap("Yes", pointer);
    raiseSheet();
    tap("One", pointer);
    raiseSheet();
    tapAt(&window(), {100, 20}, pointer);
    EXPECT_EQ(clicks, (QList<int>{1, 0, 2}));
  }
  EXPECT_TRUE(list->events.isEmpty());
  // The first row is still in sight, so the drag did not scroll the list behind the alert.
  EXPECT_TRUE(visibleTexts().contains("Row 0"));
}

TEST_F(Prompts, AreAnsweredByKeyboard) {
  const struct {
    bool sheet;
    QList<Qt::Key> keys;
    int button;
  } cases[] = {
      {false, {Qt::Key_Return}, 1},
      {false, {Qt::Key_Escape}, 0},
      {false,
       {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space},
       0},  // round, never out of the alert
      {true, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 1},
      {true, {Qt::Key_Escape}, 2},
  };
  for (const auto& [sheet, keys, button] : cases) {
    clicks.clear();
    // The two helpers return different pointer types, which a conditional expression cannot join
    // without the casts.
    sheet ? static_cast<void>(raiseSheet()) : static_cast<void>(raiseAlert());
    for (const Qt::Key key : keys) pressKey(key);
    EXPECT_EQ(clicks, QList<int>{button});
    // Closing a prompt must hand the focus back to what had it before.
    EXPECT_TRUE(list->tableView()->hasFocus());
  }
}

TEST_F(Prompts, DismissingFromCodeIsNoButtonPress) {
  // A QPointer turns null when its object is deleted, which the end of the test relies on.
  const QPointer older = raiseAlert("Older");
  const QPointer newer = raiseAlert("Newer");
  const QPointer sheet = raiseSheet();
  EXPECT_EQ(alert(), newer);
  // This alert lies below the sheet, so prompts must be able to leave in an order other than last
  // in, first out.
  newer->dismiss();
  sheet->dismiss();
  EXPECT_EQ(alert(), older);
  EXPECT_TRUE(clicks.isEmpty());
  // With the other two gone, the key must reach the oldest alert, whose Return button is at index
  // 1.
  pressKey(Qt::Key_Return);
  EXPECT_EQ(clicks, QList<int>{1});
  EXPECT_FALSE(older || newer || sheet);
  EXPECT_TRUE(list->tableView()->hasFocus());
}

TEST_F(Prompts, TextFieldsKeepTheKeysAndCanBeReadInTheAnswer) {
  auto* login = new Alert("Sign in", {}, {"Cancel", "OK"});
  login->addTextField("User");
  login->addTextField("Password", true);
  QString entered;
  login->onClicked(
      [&](int) { entered = login->textField(0)->text() + '/' + login->textField(1)->text(); });
  login->show();
  // Even when the screen behind asks for the focus, what is typed must still go to the alert's
  // fields.
  list->tableView()->setFocus();
  // The line break acts as Return in the first field: it moves on to the password and does not yet
  // answer the alert.
  type("Zoë\nsecret");
  EXPECT_FALSE(visibleTexts().contains("secret"));
  pressKey(Qt::Key_Return);
  EXPECT_EQ(entered, "Zoë/secret");
}

TEST_F(Prompts, AnAnswerMayDestroyTheOwner) {
  auto owner = std::make_unique<QObject>();
  auto* question = new Alert("Title", "Message", {"OK"}, owner.get());
  // Destroys the owner from within the alert's own callback, so the code that runs after the
  // callback may not count on the owner.
  question->onClicked([&](int) { owner.reset(); });
  question->show();
  answer("OK");
  EXPECT_FALSE(owner);
}

TEST_F(Prompts, LongOnesScrollOnASmallScreen) {
  rotate(Orientation::Landscape);
  raise(new Alert("Title", QString("word ").repeated(400), {"OK"}));
  answer("OK");
  raiseSheet(NameList::numbered(12));
  // Begins on a choice but moves 120 up, so it must scroll and not press Row 3; Row 11 can then be
  // reached.
  drag(find("Row 3"), {50, 20}, {50, -100}, Pointer::Finger);
  answer("Row 11");
  EXPECT_EQ(clicks, (QList<int>{0, 11}));
}

TEST_F(Prompts, ACertificateIsTrustedOnlyByItsButton) {
  QList<bool> answers;
  const auto ask = [&] {
    // The IPv6 host must appear in brackets before its port. The name contains a line break, which
    // must not let it pose as a line of the message.
    return askToTrustCertificate({"::1", 3389, "00ff10", "CN=x\nReason: none"}, nullptr,
                                 [&](bool trusted) { answers << trusted; });
  };
  ask();
  EXPECT_TRUE(alertMessage().contains("[::1]:3389") && alertMessage().contains("00:FF:10"));
  EXPECT_FALSE(alertMessage().contains("\nReason"));
  pressKey(Qt::Key_Return);
  ask();
  pressKey(Qt::Key_Escape);
  // Unlike a plain alert, this question also answers when code dismisses it, with false, so the
  // caller is not left waiting.
  ask()->dismiss();
  ask();
  answer("Trust");
  EXPECT_EQ(answers, (QList<bool>{false, false, false, true}));
}

TEST_F(Prompts, TheProgressPanelKeepsItsTimesAndCancelsOnce) {
  setAnimationsEnabled(true);
  ProgressHud hud;
  int cancels = 0;
  QObject::connect(&hud, &ProgressHud::cancelPressed, [&] { ++cancels; });
  hud.setCancelTitle("Stop");
  // Hidden within its grace time, the panel must never have appeared.
  hud.setGraceTime(std::chrono::hours(1));
  hud.show();
  EXPECT_FALSE(hud.isVisible());
  hud.hide();

  hud.setGraceTime({});
  hud.setMinShowTime(std::chrono::hours(1));
  hud.show();
  // One showing reports one cancel, however often the button or Escape is pressed; the next show()
  // makes the button count again.
  tap("Stop");
  tap("Stop");
  pressKey(Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(hud.isVisible());
  hud.show();
  tap("Stop");
  EXPECT_EQ(cancels, 2);

  ProgressHud brief;
  brief.setMinShowTime(Duration(20));
  brief.show();
  // Asked to hide too early, the panel stays until its minimum time is over and then goes without
  // another call.
  brief.hide();
  EXPECT_TRUE(brief.isVisible());
  EXPECT_TRUE(spinUntil([&] { return !brief.isVisible(); }));
}

}  // namespace
}  // namespace zerb::test
