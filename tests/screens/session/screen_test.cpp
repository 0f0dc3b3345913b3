// The screen's own behaviour: starting, laying out, its menu and browser mode.
#include <QPaintEvent>
#include <QScreen>
#include <thread>

#include "agent/virtual_channel_handler.h"
#include "desktop/credential_hand_over.h"
#include "desktop/drawing_bridge.h"
#include "desktop/error_log.h"
#include "fixture.h"
#include "model/connection_store.h"
#include "model/current_host.h"
#include "model/raw_file_downloader.h"
#include "model/remote_sound.h"
#include "model/settings_access.h"
#include "platform/idle.h"
#include "platform/profile.h"
#include "platform/reachability.h"
#include "screens/session/address_bar.h"
#include "screens/session/protocol_session.h"
#include "screens/session/session_hooks.h"
#include "support/scripted_agent.h"

namespace zerb::test {
namespace {

using Session = SessionTest;

void drawPicture(const Picture& picture) {
  const std::vector<uint16_t> pixels = picture.rgb555();
  cWrapperBitBltSrcCopy({0, 0, picture.width, picture.height},
                        {pixels, picture.width, picture.height});
}

TEST(DesktopSize, FollowsTheSessionAreaWhenAutomatic) {
  // A zero in the requested size means automatic. The area then decides: 1366 comes out as 1364, a
  // multiple of four, and 724, already one, passes unchanged.
  EXPECT_EQ(desktopSizeFor({0, 0}, {1366, 724}), QSize(1364, 724));
  // One zero is enough for automatic, so the requested 800 is ignored here. The area's 320 is
  // raised to the lower limit of 400 and its 3000 cut to the upper limit of 2048.
  EXPECT_EQ(desktopSizeFor({800, 0}, {320, 3000}), QSize(400, 2048));
  // With both numbers given, the size is taken as it stands: 1023 is not rounded and the area
  // plays no part.
  EXPECT_EQ(desktopSizeFor({1023, 767}, {320, 436}), QSize(1023, 767));
}

TEST_F(Session, AStartTakesTheSettingsAndRemembersTheHost) {
  ConnectionManagerHelper::setSettingsItem("3", setting::kSoundQuality, false);
  ConnectionManagerHelper::setSettingsBool(false, setting::kThemesOff);
  // Port 0 is filled in by connectQuietly, which is why the last port checked below is that of
  // silentServer_.
  ConnectionLoginInfo host = loopbackHost(Protocol::Rdp, 0);
  host.audioMode = kAudioAtServer;
  connectQuietly(host);
  // The host's own audio mode decides here, although a sound quality was stored above.
  EXPECT_EQ(gSoundQualityPref, kSoundAtServer);
  EXPECT_TRUE(gPerfWallPaper && !gPerfThemeEnb);
  EXPECT_EQ(QSize(TestConnect.desktopWidth, TestConnect.desktopHeight), QSize(1364, 724));
  EXPECT_EQ(ConnectionManagerHelper::getSettingsInt(setting::kLastPort), silentServer_->port());
  EXPECT_EQ(ConnectionManagerHelper::getSessionPassword("127.0.0.1", "user"), "secret");
  // The idle timer is held off for the length of the session and must be given back on disconnect,
  // or the device would stay awake afterwards.
  EXPECT_TRUE(platform::isIdleTimerDisabled());
  screen_->doDisconnect();
  EXPECT_FALSE(platform::isIdleTimerDisabled());
}

TEST_F(Session, NoTimerOutlivesTheScreensStay) {
  ScriptedServer server(ScriptedServer::staySilent);
  setCurrentHost(loopbackHost(Protocol::Rdp, server.port()));
  stack_->pushViewController(screen_);
  // Popped straight after the push, before any event runs, so whatever the screen scheduled for
  // its start is still pending. The skipped second would let it fire, and gConnectedFlag would
  // show it.
  stack_->popViewController();
  skip(1s);
  settle();
  EXPECT_FALSE(gConnectedFlag);

  // Set to the browser beforehand so that the last check can fail: the value must really be put
  // back to the desktop after the cancelled start.
  gDeskAppShowing = kBrowserApplication;
  open(loopbackHost(Protocol::Rdp, server.port()));
  tap("Cancel");
  skip(4s);
  EXPECT_EQ(gDeskAppShowing, kDesktopApplication);
}

TEST_F(Session, GivesUpAfterTwentySecondsWithoutANetwork) {
  ScriptedServer server(ScriptedServer::staySilent);
  open(loopbackHost(Protocol::Vnc, server.port()));
  // exchange reads and clears the flag in one atomic step, so the wait ends when the socket has
  // opened and leaves the flag false, as if it had not.
  ASSERT_TRUE(spinUntil([] { return gSocketOpenFlag.exchange(false); }));
  // Changed after the socket has opened: the connection still goes to the local server, while the
  // screen now sees a host that is not loopback and so depends on the network.
  gHostAddress = "far.example";
  platform::overrideNetworkStatus(platform::NetworkStatus::NotReachable);
  skip(20s);
  EXPECT_TRUE(isAtList());
  // The list appears before the connection has wound down, so this flag has to be waited for
  // rather than read once.
  EXPECT_TRUE(spinUntil([] { return !gConnectedFlag; }));
  EXPECT_EQ(alertMessage(), localized("NO_CONNECTION_ALERT_STR_1"));
  answer("OK");
  EXPECT_FALSE(alert());
}

// The causes are piled up and none is taken away, so each expectation shows the newest one
// outranking those before it: a plain disconnect, a failed connect, no network, then the peer's
// own error.
TEST_F(Session, TheEndTextNamesTheFirstCauseThatApplies) {
  gHostAddress = "far.example";
  // The log's contents are appended to the text, so leftovers from earlier would break the exact
  // comparisons. The newline that ends the logged line does not appear in the result.
  clearErrorLog();
  client_err_printf("Details.\n");
  const auto text = [](const char* key) { return localized(key) + "\n\nDetails."; };
  EXPECT_EQ(sessionEndText(false), text("RDP_SESSION_DISCONNECTED_TEXT"));
  EXPECT_EQ(sessionEndText(true), text("COULD_NOT_CONNECT_TO_SERVER"));
  platform::overrideNetworkStatus(platform::NetworkStatus::NotReachable);
  EXPECT_EQ(sessionEndText(true), text("NETWORK_NOT_REACHABLE"));
  TestConnect.peerToPeer = true;
  gSessionHooks.takePeerError = [] { return "The peer is gone."; };
  EXPECT_EQ(sessionEndText(true), "The peer is gone.\n\nDetails.");
  // The hooks are global; without this reset the peer error would reach later tests.
  gSessionHooks = {};
}

TEST_F(Session, FollowsTheServersSizeAndRepaintsOnlyWhatChanged) {
  struct PaintSpy : QObject {
    QRegion painted;
    // Returning false passes the event on, so the view still paints while the spy adds up the
    // regions.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } spy;
  connectQuietly();
  // Twice 1366 by 724 in both directions, so the view keeps its size and shows the desktop at half
  // scale. The numbers below are remote coordinates divided by two.
  cWrapperSetScreenSize(2732, 1448);
  SurfaceView* view = remote().myScrollViewSubView();
  ASSERT_TRUE(spinUntil([&] { return remote().screenSize() == QSize(2732, 1448); }));
  EXPECT_EQ(view->size(), QSize(1366, 724));
  // The full repaint caused by the new size must be over before the spy is installed, or it would
  // count as painted area.
  settle();

  view->installEventFilter(&spy);
  // Stripes one pixel wide must blend, not alias.
  for (int x = 200; x < 300; x += 2) cWrapperRectFill({x, 400, 1, 40}, {255, 255, 255});
  // The last stripe is at x 298 and ends at y 439, which halves to (149, 219). Once that point is
  // painted, the last stripe has arrived.
  ASSERT_TRUE(spinUntil([&] { return spy.painted.contains(QPoint(149, 219)); }));
  // The stripes cover 100 to 149 across and 200 to 219 down in the view. The rectangle allows four
  // pixels more on each side for smoothing.
  EXPECT_TRUE(QRect(96, 196, 58, 28).contains(spy.painted.boundingRect()));
  // View pixel 125 covers remote columns 250, which is white, and 251, which was left black. Their
  // mean is about 128; picking one column instead of blending would give 0 or 255.
  EXPECT_NEAR(qGray(view->grab().toImage().pixel(125, 210)), 128, 5);
}

TEST_F(Session, SoundHalvesTheRepaintRateFromTheNextRepaintDownToFourTimesASecond) {
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint;
      return false;
    }
  } counter;
  connectQuietly();
  remote().myScrollViewSubView()->installEventFilter(&counter);
  uint8_t shade = 0;
  // Forces one repaint and waits for it. The shade flips between 255 and 0, so each fill really
  // changes the pixels, and the result is false if no paint event comes in time.
  const auto repaint = [&] {
    const int before = counter.paints;
    shade ^= 0xFF;
    cWrapperRectFill({10, 10, 4, 4}, {shade, shade, shade});
    return spinUntil([&] { return counter.paints > before; });
  };
  ASSERT_TRUE(repaint());
  EXPECT_EQ(remote().refreshInterval(), 16ms);

  // Each start asks once; until the next repaint takes it up, asking again changes nothing.
  RemoteSound sound;
  sound.enableRDPSound();
  sound.enableRDPSound();
  settle();
  // A third request before any repaint. Together with those from the two starts it must still
  // double the interval just once, from 16 to 32 ms.
  remote().slowDownRVRefreshTimer();
  ASSERT_TRUE(repaint());
  EXPECT_EQ(remote().refreshInterval(), 32ms);
  // The repeated 256 is the check of the limit: a further request no longer doubles, which leaves
  // about four repaints a second.
  for (const Duration expected : {64ms, 128ms, 256ms, 256ms}) {
    remote().slowDownRVRefreshTimer();
    ASSERT_TRUE(repaint());
    EXPECT_EQ(remote().refreshInterval(), expected);
  }
  sound.pauseRDPSound();
}

// What the window shows, also after repainting a small part: the remote pixels, where the view is.
TEST_F(Session, TheWindowShowsThePictureInItsPlace) {
  connectQuietly();
  const QSize desktop = remote().screenSize();
  cWrapperRectFill({0, 0, desktop.width(), desktop.height()}, {255, 0, 255});
  SurfaceView* view = remote().myScrollViewSubView();
  for (const qreal scale : {1.0, 1.6}) {
    SCOPED_TRACE(scale);
    remote().scrollView()->setZoomScale(scale);
    // An offset other than zero, so that a picture painted at the wrong origin shows up as
    // misplaced colours.
    remote().scrollView()->setContentOffset({30, 20});
    settle();
    cWrapperRectFill({40, 40, 10, 10}, {0, 255, 0});
    // The middle of the green square in view coordinates; at scale 1.6 it is (72, 72).
    const QPoint inSquare = QPoint(45, 45) * scale;
    QImage shown;
    const auto colourAt = [&](QPoint inView) {
      return shown.pixel(view->mapTo(&window(), inView)) & 0xFFFFFF;
    };
    EXPECT_TRUE(spinUntil([&] {
      // Reads the pixels from the screen instead of rendering the widget again, so it sees what
      // really got there. That may lag behind the paint, hence a new grab on each try.
      shown = window().screen()->grabWindow(window().winId()).toImage();
      return colourAt(inSquare) == 0x00FF00;
    }));
    // A window may reach beyond the screen, where nothing can be read.
    const QRect readable = QRect(window().mapFromGlobal(window().screen()->geometry().topLeft()),
                                 window().screen()->geometry().size());
    int checked = 0;
    for (int y = 0; y < shown.height(); y += 7) {
      for (int x = 0; x < shown.width(); x += 7) {
        const QPoint inView = view->mapFrom(&window(), QPoint(x, y));
        // Skips points covered by other widgets, points off the screen, and the surroundings of
        // the green square. The square is at most 16 pixels wide in the view, so a distance of 50
        // also leaves out its smoothed edges.
        if (window().childAt(x, y) != view || !readable.contains(x, y) ||
            (inView - inSquare).manhattanLength() < 50) {
          continue;
        }
        ASSERT_EQ(colourAt(inView), 0xFF00FFu) << x << "," << y;
        ++checked;
      }
    }
    // Guards against a loop that skipped nearly everything and so proved nothing. A window of 1366
    // by 768 has 196 by 110 sample points.
    EXPECT_GT(checked, 1000);
  }
}

TEST_F(Session, ScaledDrawingIsSmoothInPlaceAndTheSameInParts) {
  connectQuietly();
  // Red rises to the right and green downwards, one level every 8 pixels.
  cWrapperSetScreenSize(255, 253);
  ASSERT_TRUE(spinUntil([&] { return remote().screenSize() == QSize(255, 253); }));
  // The blocks run to 256 and so past the 255 by 253 desktop; the last row and column are cut off
  // at its edge.
  for (int y = 0; y < 256; y += 8) {
    for (int x = 0; x < 256; x += 8) cWrapperRectFill({x, y, 8, 8}, {uint8_t(x), uint8_t(y), 255});
  }
  // Widened first so that the scales below, from 0.17 to 1.37, lie within the permitted range.
  remote().scrollView()->setZoomRange(0.1, 4);
  SurfaceView* view = remote().myScrollViewSubView();
  for (const qreal scale : {0.17, 0.49, 0.83, 1.37}) {
    SCOPED_TRACE(scale);
    remote().scrollView()->setZoomScale(scale);
    const QImage shown = view->grab().toImage();
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        // Half a pixel is added to map the centre of the view pixel, not its corner.
        const QPoint source = view->toRemote({x + 0.5, y + 0.5});
        // A block has the colour of its left edge, so source x 47 has red 40, already 7 off. The
        // rest of the tolerance is for smoothing across neighbouring blocks.
        ASSERT_NEAR(qRed(shown.pixel(x, y)), source.x(), 12);
        ASSERT_NEAR(qGreen(shown.pixel(x, y)), source.y(), 12);
        // Blue is 255 everywhere in the picture, so a lower value, above all at the borders, would
        // mean that something from outside was blended in.
        ASSERT_EQ(qBlue(shown.pixel(x, y)), 255);
      }
    }
    // An odd offset and size, so the part does not line up with the blocks. Drawing it alone must
    // give exactly the same pixels as the full drawing, or partial repaints would leave seams.
    const QRect part(7, 11, 23, 19);
    EXPECT_TRUE(view->grab(part).toImage() == shown.copy(part));
  }
}

TEST_F(Session, TheKeyboardKeepsTheLastClickInSightAndRotationPutsItAway) {
  connectQuietly();
  tapAt(&window(), inWindow({700, 650}));
  tapKey("SESSION_KEYBOARD");
  window().setKeyboardFrame({0, 468, 1366, 300});
  const ui::Toolbar* bar = screen_->chrome().toolbars().toolBarKeybd();
  // The bar, 44 high, sits on the keyboard's top edge: 468 - 44 = 424.
  EXPECT_EQ(bar->geometry(), QRect(0, 424, 1366, 44));
  // inWindow is asked again because the view has moved since the tap. The same remote point must
  // now lie above the bar, with the zoom unchanged.
  EXPECT_LT(inWindow({700, 650}).y(), 424);
  EXPECT_EQ(remote().scrollView()->zoomScale(), 1);

  // A panel takes the keyboard's place and height.
  tapKey("SESSION_FUNCTION_KEYS");
  // An empty frame means the keyboard has gone. The bar must stay at 424, since the panel has
  // taken over the space.
  window().setKeyboardFrame({});
  skip(1s);
  EXPECT_EQ(bar->y(), 424);
  EXPECT_TRUE(sees("F12"));

  rotate(ui::Orientation::Portrait);
  EXPECT_FALSE(bar->isVisible() || sees("F12"));
  EXPECT_EQ(remote().myScrollViewSubView()->width(), 768);

  tapKey("SESSION_HIDE_TOOLBAR");
  EXPECT_EQ(remote().size(), window().size());
  // Dragged far past the corner, the button must stay within reach, as the tap below needs it. The
  // drag itself must not count as a tap, so the menu button stays hidden.
  drag(find(localized("SESSION_SHOW_TOOLBAR")), {20, 20}, {-200, -200});
  EXPECT_FALSE(sees(localized("SESSION_MENU")));
  tapKey("SESSION_SHOW_TOOLBAR");
  EXPECT_TRUE(sees(localized("SESSION_MENU")));
}

TEST_F(Session, TheMenuOfAVncSessionAndTheExternalScreen) {
  connectQuietly(loopbackHost(Protocol::Vnc, 0));
  tapKey("SESSION_MENU");
  EXPECT_EQ(actionSheet()->buttonTitles().join(','), "Desktop Snapshot,Help,Disconnect");
  // A newly connected screen changes what the menu offers, so the open sheet is closed; the new
  // entry appears when the menu is opened again.
  screen_->screenConnectedNotification();
  EXPECT_FALSE(actionSheet());

  chooseFromMenu(localized("ACTION_SHEET_EXTERNAL_MONITOR_ON"));
  EXPECT_TRUE(mirroring_);
  cWrapperRectFill({0, 0, 9, 9}, {255, 0, 0});
  EXPECT_TRUE(spinUntil([&] { return mirroredImage_.pixel(0, 0) == qRgb(255, 0, 0); }));
  chooseFromMenu("Disconnect");
  EXPECT_FALSE(mirroring_);
}

TEST_F(Session, CommandsThatNeedTheAgentSayWhyTheyCannotRun) {
  connectQuietly();
  chooseFromMenu("Thin-Browser");
  EXPECT_EQ(alertMessage(), localized("WAIT_FOR_OR_INSTALL_AGENT_MESSAGE", {"Tessaravund"}));
  answer("OK");
  // Before this wait the agent might still be starting, so the message says to wait or install.
  // After it the agent counts as missing and the message changes.
  skip(8s);
  chooseFromMenu("File Browser");
  EXPECT_EQ(alertMessage(), localized("DESKTOP_AGENT_NOT_INSTALLED_MESSAGE", {"Tessaravund"}));
  answer("OK");

  // Detected but too old is a third state with its own message; the command runs once the upgrade
  // mark is cleared too.
  remote().setZerbServerAgentDetected(true);
  remote().setMustUpgradeAgent(true);
  chooseFromMenu("File Browser");
  EXPECT_EQ(alertMessage(), localized("MUST_UPGRADE_DESKTOP_AGENT", {"Tessaravund"}));
  answer("OK");
  remote().setMustUpgradeAgent(false);
  chooseFromMenu("File Browser");
  EXPECT_EQ(tabBarMode_, TabBarMode::SessionFiles);
}

TEST(WebSearch, EscapesTheText) {
  // Valid escapes are decoded before encoding, so %C3%A9 does not become %25C3%25A9. A percent
  // sign that starts no escape is literal, and so is %FF, which does not decode to valid UTF-8.
  const std::pair<QString, QString> cases[] = {
      {"fish & chips", "fish%20%26%20chips"},
      {"caf%C3%A9 #1+", "caf%C3%A9%20%231%2B"},
      {"100% sure", "100%25%20sure"},
      {"%FF", "%25FF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(createSearchEngineQuery(c.first).section("&q=", 1), c.second);
}

// Joins the real channel handler to a scripted agent in both directions: what the client sends is
// fed to agent_, and what agent_ outputs goes to the handler as incoming data, its work being
// posted to the main thread.
class WithAgent : public SessionTest {
 protected:
  WithAgent() {
    constexpr auto kChannel = ScriptedAgent::Channel::Agent;
    auto& channel = VirtualChannelHandler::sharedInstance();
    channel.setMainThreadPoster([](auto task) { platform::postToMainThread(std::move(task)); });
    setAgentSender([this](ByteSpan bytes) {
      agent_.feed(kChannel, asText(bytes));
      return 0;
    });
    agent_.setOutput(kChannel, [&channel](const std::string& message) {
      channel.handleIncomingVirtualChannelCommands(asBytes(message));
    });
  }
  // The sender captures this and uses agent_, so it is removed here, before the member is
  // destroyed.
  ~WithAgent() override { setAgentSender(nullptr); }

  // Call before anything that needs the agent. A failed ASSERT here leaves just this helper, and
  // the calling test carries on.
  void connectWithAgent() {
    connectQuietly();
    agent_.announce();
    ASSERT_TRUE(
        spinUntil([] { return gServerVCResponse == kDesktopApplication && gIsLogoffAllowed; }));
  }
  // Plays the server's part after the menu choice: the address and title come from the agent, and
  // the title on screen shows that they were handled.
  void showBrowser() {
    chooseFromMenu("Thin-Browser");
    agent_.send(SERVER_CURRENT_URL, "http://example.test/");
    agent_.send(SERVER_PAGE_TITLE, "An example page");
    ASSERT_TRUE(spinUntil([&] { return sees("An example page"); }));
  }
  // Asks for more than zero requests, not for a rise in the count, so it suits the first request
  // of a kind within a test.
  bool agentGets(int code) {
    return spinUntil([&] { return agent_.count(code) > 0; });
  }

  ScriptedAgent agent_;
};

TEST_F(WithAgent, BrowserMode) {
  connectWithAgent();
  showBrowser();
  const QString field = localized("SESSION_ADDRESS_PLACEHOLDER");
  fill(field, "never.sent");
  pressKey(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(screen_->searchBarText(), "http://");
  pressKey(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(screen_->searchBarText(), "never.sent");
  tapAt(&window(), {600, 400});
  EXPECT_FALSE(screen_->chrome().addressBar().isEditing());
  fill(field, "news.example.test");
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(agentGets(CLIENT_URLCHANGE));
  EXPECT_EQ(agent_.requests(CLIENT_URLCHANGE).front().body, "news.example.test");
  // What was typed into the address bar, including Return, must not reach the remote desktop as
  // key input.
  EXPECT_EQ(takeInput().size(), 0u);
  tapKey("SESSION_PAGE_BACK");
  EXPECT_TRUE(agentGets(CLIENT_GOBACK));

  // Scrolling down a long page has the browser follow, and the desktop moves to that section.
  agent_.send(SERVER_PAGE_INFO, le32(1364) + le32(3000));
  ASSERT_TRUE(spinUntil([&] { return remote().scrollView()->contentSize().height() == 3000; }));
  // Far beyond the end on purpose; the offset is limited to 3000 - 724 = 2276, where the view is
  // expected once the agent has answered the scroll.
  remote().scrollView()->setContentOffset({0, 9999});
  ASSERT_TRUE(agentGets(CLIENT_SCROLL));
  agent_.send(CLIENT_SCROLL);
  EXPECT_TRUE(spinUntil([&] { return remote().myScrollViewSubView()->y() == 3000 - 724; }));

  chooseFromMenu("Bookmarks");
  EXPECT_TRUE(agentGets(CLIENT_GETBOOKMARK));
  tap("Done");
  chooseFromMenu("Desktop");
  EXPECT_TRUE(spinUntil([&] { return !screen_->chrome().addressBar().isVisible(); }));
  EXPECT_EQ(remote().scrollView()->contentSize(), remote().screenSize());
}

TEST_F(WithAgent, ALogOffEndsTheSessionWithoutAMessage) {
  connectWithAgent();
  chooseFromMenu("Log Off");
  answer("OK");
  ASSERT_TRUE(agentGets(CLIENT_LOGOFF));
  // The same hang-up raises an alert in the next test; here the log-off requested before it makes
  // the end an expected one.
  silentServer_->hangUpAll();
  EXPECT_TRUE(spinUntil([&] { return isAtList(); }));
  EXPECT_FALSE(alert());
}

TEST_F(WithAgent, ALostSessionLeavesNoDownloadOrBrowserStateBehind) {
  connectWithAgent();
  showBrowser();
  // With this request held back the download cannot proceed, so it is still queued when the
  // session is lost.
  agent_.hold(CLIENT_GETRAWFILEINFO);
  VCRawFileDownloader& downloader = VCRawFileDownloader::sharedInstance();
  downloader.addDownloadItem("C:\\a.txt", platform::documentsFolder());
  // A paused queue has to be emptied as well when the session ends.
  downloader.pauseDownloading();
  silentServer_->hangUpAll();
  ASSERT_TRUE(spinUntil([&] { return alert() != nullptr; }));
  answer("OK");
  EXPECT_EQ(downloader.downloadCount(), 0);
  EXPECT_NE(gServerVCResponse, kBrowserApplication);
}

TEST_F(WithAgent, ADisconnectDuringADownloadAsksFirst) {
  connectWithAgent();
  agent_.hold(CLIENT_GETRAWFILEINFO);
  VCRawFileDownloader& downloader = VCRawFileDownloader::sharedInstance();
  downloader.addDownloadItem("C:\\a.txt", platform::documentsFolder());
  chooseFromMenu("Disconnect");
  // Cancel must leave both the session and the download alone; the second round answers OK and
  // ends both.
  answer("Cancel");
  EXPECT_EQ(downloader.downloadCount(), 1);
  chooseFromMenu("Disconnect");
  answer("OK");
  EXPECT_EQ(downloader.downloadCount(), 0);
  EXPECT_TRUE(isAtList());
}

TEST_F(WithAgent, Screenshots) {
  for (const Form form : kAllForms) {
    setUpForm(form);
    connectWithAgent();
    // Drawn anew for each form, since the remote size follows the form.
    drawPicture(desktopPicture(remote().screenSize().width(), remote().screenSize().height()));
    tapKey("SESSION_POINTER");
    screenshot("session");
    tapKey("SESSION_MENU");
    screenshot("session-menu");
    pressKey(Qt::Key_Escape);
    pointer()->setExpanded(true);
    tapKey("SESSION_HIDE_TOOLBAR");
    screenshot("session-pointer");
    tapKey("SESSION_SHOW_TOOLBAR");
    // A second tap puts the pointer away again, so it is not in the pictures that follow.
    tapKey("SESSION_POINTER");

    tapKey("SESSION_KEYBOARD");
    tap("Ctrl");
    tapKey("SESSION_FUNCTION_KEYS");
    screenshot("session-function-keys");
    remote().activateKeyboardState(KeyboardState::Arrows);
    screenshot("session-arrows");
    tap("123");
    screenshot("session-number-pad");
    tapKey("SESSION_KEY_COMBINATIONS");
    screenshot("session-combinations");
    tapKey("SESSION_OPEN_TEXT_AREA");
    screenshot("session-text-area");
    tapKey("SESSION_CLOSE_TEXT_AREA");
    tapKey("DONE");

    showBrowser();
    screenshot("session-browser");
    tapKey("SESSION_ADDRESS_PLACEHOLDER");
    screenshot("session-browser-editing");
  }
}

TEST_F(Session, ScreenshotsWhileConnecting) {
  for (const Form form : kAllForms) {
    setUpForm(form);
    ScriptedServer server(ScriptedServer::staySilent);
    open(loopbackHost(Protocol::Rdp, server.port()));
    screenshot("session-connecting");
    // Runs on its own thread because the call blocks until the prompt is answered, while this
    // thread has to keep handling events to show it.
    std::jthread asker(waitForNlaCredentials, false);
    EXPECT_TRUE(spinUntil([&] { return sees("Submit"); }));
    screenshot("session-sign-in");
    // The prompt comes from this test, not from the connection, which may not have been taken yet.
    EXPECT_TRUE(spinUntil([&] { return server.openConnections() > 0; }));
    server.hangUpAll();
    EXPECT_TRUE(waitForAlert());
    screenshot("session-ended");
    // Must come before the end of the loop body: the destructor of asker joins its thread, which
    // would hang if the prompt were still waiting for an answer.
    handleCancleNlaCred();
  }
}

}  // namespace
}  // namespace zerb::test
