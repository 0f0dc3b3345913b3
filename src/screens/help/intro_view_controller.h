// The introduction: welcomes a new user and leads through setting up the discovery of computers.
#pragma once

#include "platform/notifications.h"
#include "platform/timer.h"
#include "platform/url_loader.h"
#include "ui/animation.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

class QStackedLayout;

namespace zerb {

class AccountForm;

class IntroViewController : public ui::ViewController {
 public:
  enum class State { Welcome = 0, SignIn = 1, WaitingForComputer = 2, Finished = 3 };

  // `dismissSetupUI` is called, from the event loop, when the user leaves.
  explicit IntroViewController(ui::Action dismissSetupUI, State state = State::Welcome);

  State currentIntroState() const { return state_; }
  // Empties the form and signs the chat account out.
  void clearState();

 private:
  void viewDidLoad() override;
  QWidget* makeWelcomePage();
  QWidget* makeSignInPage();
  QWidget* makeWaitingPage();
  QWidget* makeFinishedPage();

  void doViewTransitionState(State state, ui::Transition transition);
  void leave();
  void emptyFields();
  void handleStatusInfo(int status);
  bool skipSignInIfDone();
  void waitForComputer();
  void handleConnectionsUpdated();

  const ui::Action dismissSetupUI_;
  State state_;
  bool loginInitiated_ = false;
  QStackedLayout* pages_ = nullptr;
  AccountForm* form_ = nullptr;
  ui::Label* addressLabel_ = nullptr;
  platform::Timer congratulate_;
  platform::UrlLoader mailRequest_;
  platform::Observation signOnStatus_;
  platform::Observation connectionsUpdated_;
};

}  // namespace zerb
