/*
 * Leads a new user through four stacked pages, from the welcome to the congratulations, with
 * state_ telling which one shows. Buttons change the page through doViewTransitionState(), and two
 * notifications do so without the user: a successful sign-on leads from the form to the waiting
 * page, and a computer that comes online leads from there to the last page. The pages share form_
 * and addressLabel_, which are null until viewDidLoad() has built them. loginInitiated_ links a
 * sign-on status to a request made here.
 */
#include "screens/help/intro_view_controller.h"

#include <QStackedLayout>
#include <algorithm>

#include "model/discovered_computers.h"
#include "model/notification_names.h"
#include "platform/device.h"
#include "platform/main_thread.h"
#include "platform/strings.h"
#include "screens/help/companion_mail.h"
#include "screens/help/intro_page.h"
#include "screens/settings/account_form.h"

namespace zerb {
namespace {

using Style = ui::Button::Style;

// How long the waiting page stays once a computer has been found, so that the user sees it before
// the page changes by itself.
constexpr auto kPauseBeforeCongratulating = 4500ms;

QString byDevice(const char* tabletKey, const char* phoneKey) {
  return localized(platform::isTablet() ? tabletKey : phoneKey);
}

}  // namespace

IntroViewController::IntroViewController(ui::Action dismissSetupUI, State state)
    : dismissSetupUI_(std::move(dismissSetupUI)), state_(state) {
  setHidesBottomBarWhenPushed(true);
}

void IntroViewController::viewDidLoad() {
  pages_ = new QStackedLayout(view());
  // The order must follow the values of State, which serve as indexes into the stack:
  // WaitingForComputer is 2, so its page comes third.
  for (QWidget* page : {makeWelcomePage(), makeSignInPage(), makeWaitingPage(), makeFinishedPage()})
    pages_->addWidget(page);
  pages_->setCurrentIndex(static_cast<int>(state_));

  using platform::observeNotification;
  // Observed only now that the pages exist, since the handlers use form_ and change pages_.
  signOnStatus_ =
      observeNotification(notification::kQuennetSignOnStatus,
                          [this](const QVariant& status) { handleStatusInfo(status.toInt()); });
  connectionsUpdated_ =
      observeNotification(notification::kQuennetConnectionsUpdated,
                          [this](const QVariant&) { handleConnectionsUpdated(); });
}

QWidget* IntroViewController::makeWelcomePage() {
  auto* page = new IntroPage("intro_welcome.png", localized("INTRO_WELCOME"));
  page->addMessage(byDevice("IPAD_INTRO_MAIN_SCREEN_LEFT_TEXT", "TAKE_A_TOUR"));

  page->addHeading(localized("ALREADY_USING"));
  page->addNote(localized("IPAD_INTRO_MAIN_SCREEN_ADVANCED_USERS_DESCRIPTION"));
  page->addButton(byDevice("IPAD_INTRO_MAIN_SCREEN_ADVANCED_USERS", "SKIP_SETUP"), Style::Filled,
                  [this] { leave(); });
  page->addSeparator();
  page->addHeading(localized("NEW_USER"));
  page->addNote(localized("IPAD_INTRO_MAIN_SCREEN_REQUIRES_GOOGLE_ACCOUNT"));
  page->addButton(byDevice("IPAD_INTRO_MAIN_SCREEN_QUICK_SETUP", "START_HERE"), Style::Tinted,
                  [this] {
                    if (skipSignInIfDone()) return;
                    emptyFields();
                    doViewTransitionState(State::SignIn, ui::Transition::Push);
                  });
  return page;
}

QWidget* IntroViewController::makeSignInPage() {
  auto* page = new IntroPage("intro_sign_in.png", localized("AUTO_DISCOVERY_SETUP"));
  if (platform::isTablet()) page->addMessage(localized("START_BY_SIGNING_UP"));
  page->addInfoPanel(localized("WHY_USE_GOOGLE"), localized("WHY_USE_GOOGLE_INFO"));

  form_ = new AccountForm;
  form_->layout()->setContentsMargins({});
  form_->button()->setText(localized("NEXT"));
  connect(form_, &AccountForm::submitted, this, [this] {
    if (skipSignInIfDone()) return;
    // Set before trySignIn(), because handleStatusInfo() drops a status that arrives while this is
    // false.
    loginInitiated_ = true;
    form_->trySignIn();
  });
  page->addNote(localized("QUENNET_SIGN_IN_TOP_INFO_LINE"));
  page->add(form_);
  // Going back doesn't call off a sign-in that is under way. If it succeeds while the welcome page
  // shows, no page changes, and skipSignInIfDone() notices it at the next press of the start
  // button.
  page->addButton(localized("BACK_TEXT"), Style::Plain,
                  [this] { doViewTransitionState(State::Welcome, ui::Transition::Pop); });
  page->addNote(localized("NEED_A_GMAIL_ACCOUNT") + ' ' + localized("VISIT_GMAIL"));
  page->addSeparator();
  page->addNote(localized("MANUAL_SETUP_INFO"));
  page->addButton(localized("SKIP_SETUP"), Style::Tinted, [this] { leave(); });
  return page;
}

QWidget* IntroViewController::makeWaitingPage() {
  auto* page = new IntroPage("intro_companion.png", localized("DOWNLOAD_COMPANION"));
  page->addInfoPanel(localized("DOWNLOAD_ASSISTANCE"), localized("COMPANION_SETUP_INFO"));

  const bool mailed = TessaravundWebService::isAvailable();
  page->addNote(localized(mailed ? "HAVE_SENT_EMAIL" : "INTRO_SIGNED_IN_AS"));
  // Left empty here, as the address is known only after the sign-in; waitForComputer() fills it
  // in.
  addressLabel_ = page->addHeading({});
  if (const QString hint = companionDownloadHint(); !hint.isEmpty()) page->addNote(hint);
  page->addSeparator();
  auto* spinner = new ui::Spinner(ui::Spinner::Size::Large);
  spinner->startAnimating();
  page->add(spinner);
  // Comes after add(), which gives the spinner the parent whose layout has to centre it.
  spinner->parentWidget()->layout()->setAlignment(spinner, Qt::AlignHCenter);
  page->addNote(localized("WAITING_FOR_REMOTE"))->setAlignment(Qt::AlignHCenter);
  page->addSeparator();
  page->addNote(localized("BACK_TO_BEGINNING"));
  // The page changes first. By the time clearState() signs the account out, state_ is Welcome, and
  // handleConnectionsUpdated() ignores any change in the list of computers that follows.
  page->addButton(localized("LABEL_FOR_CANCEL"), Style::Tinted, [this] {
    doViewTransitionState(State::Welcome, ui::Transition::Pop);
    clearState();
  });
  return page;
}

QWidget* IntroViewController::makeFinishedPage() {
  auto* page = new IntroPage("intro_finished.png", localized("CONTRATULATIONS_SETUP_COMPLETE"));
  page->addHeading(localized("YOU_CAN_NOW_CONNECT"));
  page->addNote(localized("MAKE_SURE_COMPUTERS"));
  page->addButton(localized("DONE"), Style::Filled, [this] { leave(); });
  return page;
}

void IntroViewController::doViewTransitionState(State state, ui::Transition transition) {
  // Drops a pending move to the last page. Without this, a user who cancels two seconds into the
  // pause would be taken from the welcome page to the congratulations.
  congratulate_.stop();
  state_ = state;
  ui::playTransition(view(), transition);
  pages_->setCurrentIndex(static_cast<int>(state));
}

// Posted rather than called, so that the click handler of the button has returned before the owner
// takes the screen down.
void IntroViewController::leave() {
  platform::postToMainThread(this, dismissSetupUI_);
}

void IntroViewController::emptyFields() {
  form_->emailField()->clear();
  form_->passwordField()->clear();
}

void IntroViewController::clearState() {
  loginInitiated_ = false;
  // May be called before the view is loaded, when form_ is still null.
  if (isViewLoaded()) {
    emptyFields();
    form_->spinner()->stopAnimating();
  }
  discoveredComputers().userSignedOut();
}

void IntroViewController::handleStatusInfo(int status) {
  // Only the answer to a sign-in that was started from this form counts, and only while the screen
  // shows. After a success loginInitiated_ stays set, but the test of state_ below keeps a
  // repeated success from changing the page again.
  if (!loginInitiated_ || !isOnScreen()) return;
  form_->spinner()->stopAnimating();
  if (status != kSignOnSucceeded) {
    // The automatic sign-in may fail again every few seconds; the user is told once.
    loginInitiated_ = false;
    showSignOnOutcome(status, this);
  } else if (state_ == State::SignIn) {
    waitForComputer();
  }
}

// A sign-in can succeed after the user has gone back, and a second one would never be answered.
bool IntroViewController::skipSignInIfDone() {
  // On true the page has already changed, so the caller must do nothing more.
  if (discoveredComputers().loginState() != LoginState::SignedIn) return false;
  waitForComputer();
  return true;
}

// The steps depend on their order: the mail takes its address from the label, and
// handleConnectionsUpdated() does nothing until state_ is WaitingForComputer. It is called
// directly because a computer that was online before the sign-in page was left might bring no
// further notification.
void IntroViewController::waitForComputer() {
  addressLabel_->setText(discoveredComputers().google_username());
  TessaravundWebService::sendConfirmationEmail(mailRequest_, addressLabel_->text());
  doViewTransitionState(State::WaitingForComputer, ui::Transition::Push);
  handleConnectionsUpdated();
}

void IntroViewController::handleConnectionsUpdated() {
  // The list also changes when the chat session is lost.
  const bool hasComputer = !std::ranges::all_of(discoveredComputers().connectionArray(),
                                                &UserConnectionEntry::isOffline);
  // One computer that isn't offline is enough. For an empty list all_of() is true, so hasComputer
  // is false. The test of the timer keeps further updates during the pause from starting it afresh
  // and putting off the last page.
  if (state_ != State::WaitingForComputer || !hasComputer || congratulate_.isActive()) return;
  congratulate_.start(kPauseBeforeCongratulating,
                      [this] { doViewTransitionState(State::Finished, ui::Transition::Push); });
}

}  // namespace zerb
