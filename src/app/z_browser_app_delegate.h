// The application delegate: makes the program's long-lived objects, connects them, and answers the
// life-cycle events.
#pragma once

#include <memory>

#include "model/remote_sound.h"
#include "platform/life_cycle.h"
#include "screens/common/app_delegate.h"
#include "screens/common/certificate_prompter.h"
#include "ui/window.h"

namespace zerb {

class ComputerListViewController;
class ExternalScreen;
class PeerToPeerService;
class TabModes;
class VDMController;

class zBrowserAppDelegate : public AppDelegate, public platform::LifeCycleDelegate {
 public:
  // Launches the application in the open profile, with the connection file if the reference names
  // one. The caller shows the window.
  explicit zBrowserAppDelegate(const QString& launchReference = {});
  ~zBrowserAppDelegate() override;

  ui::Window& window() { return *window_; }
  RemoteSound& remoteSound() { return sound_; }
  ComputerListViewController& compListViewController() { return *computerList_; }

  // Another instance was started: comes to the front and opens what that was given, if anything.
  void takeOver(const QString& launchReference);

  // AppDelegate.
  ui::TabBarController* tabBarControl() override;
  ui::NavigationController* gTopNav() override;
  MainZerbRDPViewController* userLocalViewController() override { return sessionScreen_.get(); }
  BrokerFrontEnd* brokerFrontEnd() override;
  ui::ViewControllerPtr makeIntroViewController() override;
  void setActiveTabBar(TabBarMode mode) override;
  void resetTabItems() override;
  void dismissSetupUI() override;
  void launchFromWeb(const QString& reference) override;
  void initSoundDriver() override { sound_.initSoundDriver(); }
  void pauseRDPSound() override { sound_.pauseRDPSound(); }
  void setMirroring(bool on) override;
  void setMirroredImage(const QImage& image) override;

  // LifeCycleDelegate.
  void applicationDidBecomeActive() override;
  void applicationDidEnterBackground() override;
  void applicationWillTerminate() override;

 private:
  void loadPreferences();
  void doMainInit();
  void handleOpenURL(const QString& reference);
  void openConnectionFile(const QString& reference);

  // Declared so that each outlives what refers to it.
  CertificatePrompter certificatePrompter_;
  std::unique_ptr<PeerToPeerService> peerToPeer_;
  std::unique_ptr<VDMController> vdmController_;
  RemoteSound sound_;
  std::shared_ptr<MainZerbRDPViewController> sessionScreen_;
  std::shared_ptr<ComputerListViewController> computerList_;
  std::unique_ptr<TabModes> tabs_;
  std::unique_ptr<ExternalScreen> externalScreen_;
  std::unique_ptr<ui::Window> window_;
};

}  // namespace zerb
