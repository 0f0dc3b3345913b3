// The session screen on a stack whose root stands in for the computer list.
#pragma once

#include <gmock/gmock.h>

#include <QImage>
#include <QTest>

#include "desktop/connection_flags.h"
#include "desktop/input_ring.h"
#include "model/connection_login_info.h"
#include "platform/strings.h"
#include "screens/common/app_delegate.h"
#include "screens/session/main_zerb_rdp_view_controller.h"
#include "screens/session/remote_scroll_view.h"
#include "screens/session/remote_view.h"
#include "screens/session/session_chrome.h"
#include "screens/session/surface_view.h"
#include "support/desktop_servers.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"
#include "support/scripted_server.h"
#include "ui/navigation_controller.h"

namespace zerb {
void PrintTo(const buffered_input& event, std::ostream* out);
}

namespace zerb::test {

enum class Protocol { Rdp, Vnc };
void PrintTo(Protocol protocol, std::ostream* out);

ConnectionLoginInfo loopbackHost(Protocol protocol, uint16_t port);

class SessionTest : public ScreenTest, public AppDelegate {
 protected:
  SessionTest();
  ~SessionTest() override;

  // A new window with the list in it, and a new session screen.
  void setUpForm(Form form);
  // Pushes the screen for this host and lets the preflight pass.
  void open(const ConnectionLoginInfo& host);
  // The same, and waits for the first picture.
  void connect(const ConnectionLoginInfo& host);
  // A session whose server never says a word, so that its input stays in the ring to be looked at.
  void connectQuietly(ConnectionLoginInfo host = loopbackHost(Protocol::Rdp, 0));
  void skip(Duration time);

  bool isAtList() const { return stack_->viewControllers().size() == 1; }
  RemoteView& remote() { return *screen_->gRV(); }
  PointerView* pointer() { return screen_->chrome().pointer().view(); }
  // Where the middle of a remote pixel is in the window.
  QPoint inWindow(QPoint remotePixel);
  void tapKey(const char* stringKey) { tap(localized(stringKey)); }
  void chooseFromMenu(const QString& title);

  // One finger, in window coordinates, with the timing left to the test.
  void fingerDown(QPoint point);
  void fingerTo(QPoint point);
  void fingerUp();
  // A key of a hardware keyboard, by the kernel's code. `locks` are the window system's bits.
  static constexpr quint32 kCapsLockOn = 0x02;
  static constexpr quint32 kNumLockOn = 0x10;
  void hardwareKey(bool pressed, int kernelCode, int key, const QString& text = {},
                   quint32 locks = 0);
  void hardwareStroke(int kernelCode, int key, const QString& text = {}, quint32 locks = 0);
  // What the window system sends while a key is held down: a release and a press, both repeats.
  void hardwareRepeat(int kernelCode, int key, const QString& text = {});

  // What has been queued since the last call.
  std::vector<buffered_input> takeInput();
  // The keys among it: "+29 -29" for a scan code, with "e" when extended, and "+u233" for Unicode.
  std::string takeKeys();

  void setMirroring(bool on) override { mirroring_ = on; }
  void setMirroredImage(const QImage& image) override { mirroredImage_ = image; }
  void setActiveTabBar(TabBarMode mode) override { tabBarMode_ = mode; }

  TestProfile profile_;
  TestClock clock_;
  std::unique_ptr<ScriptedServer> silentServer_;
  std::shared_ptr<ui::NavigationController> stack_;
  std::shared_ptr<MainZerbRDPViewController> screen_;
  bool mirroring_ = false;
  QImage mirroredImage_;
  TabBarMode tabBarMode_ = TabBarMode::Home;

 private:
  void closeScreen();

  QPoint finger_;
};

}  // namespace zerb::test
