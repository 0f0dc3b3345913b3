/*
 * Puts a session screen on a navigation stack for a test, plays the user by sending Qt touch and
 * key events to its window, and reads the outcome back from the global input ring. A test starts a
 * session with `connect` against a server that draws, or with `connectQuietly` against a mute one;
 * both go through `open`. Holds and delays run on a test clock that `skip` advances.
 */
#include "fixture.h"

#include <QApplication>

#include "agent/agent_state.h"
#include "base/text.h"
#include "desktop/drawing_bridge.h"
#include "model/application_defaults.h"
#include "model/current_host.h"

namespace zerb {

void PrintTo(const buffered_input& event, std::ostream* out) {
  *out << stringPrintf("{%#x, %#x, %d, %d}", event.type, event.flags, event.p1, event.p2);
}

}  // namespace zerb

namespace zerb::test {

// The result also becomes part of parameterised test names, so it has to stay alphanumeric.
void PrintTo(Protocol protocol, std::ostream* out) {
  *out << (protocol == Protocol::Rdp ? "Rdp" : "Vnc");
}

ConnectionLoginInfo loopbackHost(Protocol protocol, uint16_t port) {
  return {.host = "127.0.0.1",
          .username = "user",
          .password = "secret",
          .port = port,
          .keyboardLanguage = "us",
          .isVnc = protocol == Protocol::Vnc};
}

SessionTest::SessionTest() {
  initializeDefaults();
  setAppDelegate(this);
  setUpForm(kTabletLandscape);
}

// Closes the screen while the delegate and the current host are still set; `silentServer_`, being
// a member, is destroyed after this body.
SessionTest::~SessionTest() {
  closeScreen();
  setAppDelegate(nullptr);
  clearCurrentHost();
}

void SessionTest::closeScreen() {
  closeWindow();
  stack_.reset();
  screen_.reset();
  settle();
  gDeskAppShowing = 0;
}

void SessionTest::setUpForm(Form form) {
  closeScreen();
  useForm(form);
  stack_ = showInNavigation(std::make_shared<ui::ViewController>());
  screen_ = std::make_shared<MainZerbRDPViewController>();
}

void SessionTest::open(const ConnectionLoginInfo& host) {
  setCurrentHost(host);
  stack_->pushViewController(screen_);
  settle();
  skip(600ms);
  ASSERT_TRUE(spinUntil([&] { return screen_->gRV(); }));
}

void SessionTest::connect(const ConnectionLoginInfo& host) {
  open(host);
  ASSERT_TRUE(spinUntil([&] { return !screen_->spinnerSpinning(); }));
  ASSERT_EQ(alertMessage(), "");
  settle();
}

void SessionTest::connectQuietly(ConnectionLoginInfo host) {
  silentServer_ = std::make_unique<ScriptedServer>(ScriptedServer::staySilent);
  // Overwrites the caller's port, which is why callers can pass 0.
  host.port = silentServer_->port();
  open(host);
  ASSERT_TRUE(spinUntil([] { return gSocketOpenFlag.load(); }));
  // A mute server sends no picture, so this is called by hand, once the socket is open.
  cWrapperShowWindow();
  ASSERT_TRUE(spinUntil([&] { return !screen_->spinnerSpinning(); }));
  settle();
}

void SessionTest::skip(Duration time) {
  clock_.advance(time);
  platform::fireDueTimers();
}

QPoint SessionTest::inWindow(QPoint remotePixel) {
  const SurfaceView* view = remote().myScrollViewSubView();
  // The 0.49 keeps rounding inside the pixel: at zoom 1, 100 becomes 100.49 and then 100, where
  // 0.5 would give 101; at zoom 3, 200 becomes 601.47 and then 601, the middle of 600 to 602.
  const QPointF middle = (remotePixel + QPointF(0.49, 0.49)) * remote().scrollView()->zoomScale();
  return view->mapTo(&window(), middle.toPoint());
}

void SessionTest::chooseFromMenu(const QString& title) {
  tapKey("SESSION_MENU");
  answer(title);
}

void SessionTest::fingerDown(QPoint point) {
  // Remembers the point, since `fingerUp` is given none.
  QTest::touchEvent(window().windowHandle(), touchScreen()).press(0, finger_ = point);
}

void SessionTest::fingerTo(QPoint point) {
  QTest::touchEvent(window().windowHandle(), touchScreen()).move(0, finger_ = point);
}

void SessionTest::fingerUp() {
  QTest::touchEvent(window().windowHandle(), touchScreen()).release(0, finger_);
}

void SessionTest::hardwareKey(bool pressed, int kernelCode, int key, const QString& text,
                              quint32 locks) {
  // X11 key codes are the kernel's plus 8: Tab, 15, goes as 23.
  QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key, {}, kernelCode + 8, 0,
                  locks, text);
  QApplication::sendEvent(window().windowHandle(), &event);
}

void SessionTest::hardwareStroke(int kernelCode, int key, const QString& text, quint32 locks) {
  for (const bool pressed : {true, false}) hardwareKey(pressed, kernelCode, key, text, locks);
}

void SessionTest::hardwareRepeat(int kernelCode, int key, const QString& text) {
  for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
    QKeyEvent event(type, key, {}, kernelCode + 8, 0, 0, text, true);
    QApplication::sendEvent(window().windowHandle(), &event);
  }
}

std::vector<buffered_input> SessionTest::takeInput() {
  std::vector<buffered_input> events;
  bufferedInputs.drain(events);
  return events;
}

// Drains the ring as `takeInput` does, so mouse and wheel events queued among the keys are
// dropped.
std::string SessionTest::takeKeys() {
  std::string keys;
  for (const buffered_input& event : takeInput()) {
    if (event.type != kInputScanCode && event.type != kInputUnicode) continue;
    const char* kind = event.type == kInputUnicode ? "u" : event.flags & kKeyExtended ? "e" : "";
    keys += stringPrintf(" %c%s%d", event.flags & kKeyReleased ? '-' : '+', kind, event.p1);
  }
  return std::string(trim(keys));
}

}  // namespace zerb::test
