// What the screens ask of the application delegate. The real one lives in src/app/ and installs
// itself at launch; without it every request does nothing and every accessor gives null.
#pragma once

#include <memory>

class QImage;
class QString;

namespace zerb {

namespace ui {
class NavigationController;
class TabBarController;
class ViewController;
}  // namespace ui

class BrokerFrontEnd;
class MainZerbRDPViewController;

// The sets of tabs that the root tab bar can show.
enum class TabBarMode {
  Home = 0,          // computers, settings, help, local files
  SessionFiles = 1,  // remote files, programs, open windows, search, local files
  Intro = 2,
  IntroSignIn = 3,  // the introduction at its sign-in step; tablets only
};

// Main thread only.
class AppDelegate {
 public:
  virtual ~AppDelegate() = default;

  virtual ui::TabBarController* tabBarControl() { return nullptr; }
  // The stack of the computers tab, onto which the session screen is pushed.
  virtual ui::NavigationController* gTopNav() { return nullptr; }
  // The one session screen, which the delegate owns.
  virtual MainZerbRDPViewController* userLocalViewController() { return nullptr; }
  virtual BrokerFrontEnd* brokerFrontEnd() { return nullptr; }
  // A new introduction for the phone's computer list to present.
  virtual std::shared_ptr<ui::ViewController> makeIntroViewController() { return nullptr; }

  virtual void setActiveTabBar(TabBarMode) {}
  // Returns the in-session tabs to empty first pages, for the next session.
  virtual void resetTabItems() {}
  // Fades the introduction out, if it is showing, and goes to the home tabs.
  virtual void dismissSetupUI() {}

  // Opens a session from a connection file, given by its path or URL.
  virtual void launchFromWeb(const QString& /*reference*/) {}

  // Prepares the sound output for the level in gSoundQualityPref; called at each session start.
  virtual void initSoundDriver() {}
  virtual void pauseRDPSound() {}

  // Switches the external screen, if there is one, between the mirror and its idle picture.
  virtual void setMirroring(bool /*on*/) {}
  // The picture that the mirror shows from now on.
  virtual void setMirroredImage(const QImage&) {}
};

AppDelegate& appDelegate();
// The delegate is not owned; null removes it.
void setAppDelegate(AppDelegate* delegate);

}  // namespace zerb
