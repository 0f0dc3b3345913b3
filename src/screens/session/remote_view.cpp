/*
 * Runs one session's picture and input. Changes to the surface are posted to the main thread,
 * where scheduleRefresh() spaces them out and refresh() hands the changed area to the surface view
 * inside the scroll view. Keys go out through the typist, apart from one chord that
 * KeyPadWasClicked() sends itself, and the mouse state is shared with the direct input. Agent
 * calls end up as a page size, a zoom or a keyboard state. The surface and the agent channel are
 * attached during construction and must be detached before the members go.
 */
#include "screens/session/remote_view.h"

#include <algorithm>

#include "agent/virtual_channel_handler.h"
#include "desktop/drawing_bridge.h"
#include "model/current_host.h"
#include "model/remote_sound.h"
#include "model/settings_access.h"
#include "platform/device.h"
#include "platform/strings.h"
#include "screens/common/app_delegate.h"
#include "screens/session/direct_input.h"
#include "screens/session/key_capture.h"
#include "screens/session/remote_scroll_view.h"
#include "screens/session/surface_view.h"

namespace zerb {
namespace {

constexpr int kSmallestAutomaticSide = 400;
constexpr int kLargestAutomaticSide = 2048;
constexpr Duration kRefreshInterval = 16ms;
constexpr Duration kSlowestRefreshInterval = 250ms;
constexpr int kPointerInset = 80;
constexpr int kPointerPanSpeed = 100;  // remote pixels a second
constexpr size_t kLongestChord = 4;
constexpr ScanCode kScanC = 46;
constexpr ScanCode kScanV = 47;
// Not a scan code: after Command it stands for the character of that number.
constexpr ScanCode kGraveAccent = u'`';

// Copy and Paste are the same two letters on every host, but a Mac reached over VNC takes them
// with kScanAlt instead of Control.
ScanCode shortcutModifier() {
  return isGHostVnc && isGHostMac ? kScanAlt : kScanControl;
}

}  // namespace

// A chosen resolution is just capped at kMaxSurfaceSide. An automatic one is clamped on each side
// and its width cut to a multiple of 4: an area of 1023 by 350 gives 1020 by 400. Both limits are
// multiples of 4 themselves, so the cut cannot take the width below the smallest side.
QSize desktopSizeFor(QSize resolution, QSize sessionArea) {
  if (!resolution.isEmpty()) return resolution.boundedTo({kMaxSurfaceSide, kMaxSurfaceSide});
  const auto side = [](int length) {
    return std::clamp(length, kSmallestAutomaticSide, kLargestAutomaticSide);
  };
  return {side(sessionArea.width()) / 4 * 4, side(sessionArea.height())};
}

RemoteView::RemoteView(QSize desktopSize, int application, QWidget* parent)
    : QWidget(parent),
      typist_([this] { emit keySent(); }),
      refreshInterval_(kRefreshInterval),
      pendingRefreshInterval_(kRefreshInterval),
      application_(application) {
  // The surface's observer captures this handle by value and does nothing but post, so the view's
  // own members are touched on the main thread.
  const platform::MainThreadLine::Handle line = line_.handle();
  surface_ = std::make_shared<Surface>(
      desktopSize.width(), desktopSize.height(),
      Surface::Observer{
          .changed = [this, line] { line.post([this] { scheduleRefresh(); }); },
          .shown = [this, line] { line.post([this] { emit firstPictureReady(); }); },
      });
  scrollView_ = new RemoteScrollView(surface_, this);
  mouse_.setDesktopSize(screenSize());

  keyCapture_ = new KeyCapture(typist_, this);
  keyCapture_->setAccessibleName(localized("SESSION_REMOTE_DESKTOP"));
  connect(keyCapture_, &KeyCapture::keyFinished, this, &RemoteView::keySent);
  connect(keyCapture_, &KeyCapture::leaveRequested, this, &RemoteView::keyboardLeaveRequested);

  directInput_ = std::make_unique<DirectInput>(*scrollView_, mouse_);
  connect(directInput_.get(), &DirectInput::tapped, this, &RemoteView::tapped);
  connect(directInput_.get(), &DirectInput::touched, this, [this] {
    gFirstInteractionFlag = true;
    emit touched();
  });

  // The shared session flags start over before the bridge and the agent channel are given this
  // view. While gFirstInteractionFlag is false, zoomToWindow() does nothing.
  gDeskAppShowing = application;
  gServerVCResponse = 0;
  gFirstInteractionFlag = false;
  gContentSizeResetDoneOnce = false;
  attachSurface(surface_);
  setRepaintSlowDown([this, line] { line.post([this] { slowDownRVRefreshTimer(); }); });
  VirtualChannelHandler::sharedInstance().VC_setRemoteViewObj(this);
  VirtualChannelHandler::sharedInstance().VC_resetState();
}

RemoteView::~RemoteView() {
  // The agent channel and the bridge let go first, while the object is still whole.
  VirtualChannelHandler::sharedInstance().VC_setRemoteViewObj(nullptr);
  attachSurface(nullptr);
  // It refers to the typist, which goes before the child widgets would.
  delete keyCapture_;
}

// This is the size being shown, which can trail the surface's own size until the next refresh()
// compares the two.
QSize RemoteView::screenSize() const {
  return myScrollViewSubView()->desktopSize();
}

QImage RemoteView::snapshot() const {
  return myScrollViewSubView()->snapshot();
}

SurfaceView* RemoteView::myScrollViewSubView() const {
  return scrollView_->surfaceView();
}

void RemoteView::setMirrored(bool mirrored) {
  mirrored_ = mirrored;
  if (mirrored) appDelegate().setMirroredImage(snapshot());
}

void RemoteView::slowDownRVRefreshTimer() {
  // The two intervals differ from an accepted call until refresh() adopts the new one, which is
  // what makes a second call in between harmless. The steps are 16, 32, 64, 128 and 256 ms; at 256
  // the limit of 250 is passed and the doubling ends.
  if (refreshInterval_ == pendingRefreshInterval_ && refreshInterval_ < kSlowestRefreshInterval) {
    pendingRefreshInterval_ = refreshInterval_ * 2;
  }
}

// Nothing ticks while the picture stands still, and a lone change is shown without delay.
void RemoteView::scheduleRefresh() {
  // The wait counts from the last refresh and not from this change, so a stream of changes cannot
  // keep putting the picture off. With 16 ms between refreshes and the last one 5 ms ago, it is 11
  // ms.
  const Duration wait = lastRefresh_ + refreshInterval_ - Clock::now();
  if (wait <= Duration::zero()) return refresh();
  // Rounded up, as a wait cut to whole milliseconds would end before the interval is over.
  refreshTimer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait), [this] { refresh(); });
}

void RemoteView::refresh() {
  lastRefresh_ = Clock::now();
  refreshInterval_ = pendingRefreshInterval_;
  const BridgeRect dirty = surface_->takeDirtyRect();
  // The desktop can change its size during a session. The mouse and the scroll view have to learn
  // of it together, before the changed area is drawn, as that area is in pixels of the new size.
  if (const QSize size(surface_->width(), surface_->height()); size != screenSize()) {
    mouse_.setDesktopSize(size);
    scrollView_->setDesktopSize(size);
  }
  myScrollViewSubView()->updateDrawingRect({dirty.x, dirty.y, dirty.width, dirty.height});
  if (mirrored_) appDelegate().setMirroredImage(snapshot());
}

void RemoteView::resizeEvent(QResizeEvent*) {
  layOut();
}

void RemoteView::hideEvent(QHideEvent*) {
  // A hidden view may get no release events for what is still held, and the remote computer would
  // go on seeing it pressed.
  releaseAllInput();
}

void RemoteView::layOut() {
  // The scroll view ends above the keyboard, but is at least one pixel high. The fitting area
  // stays the whole size: 700 high with 300 covered leaves a view of 400 and a fit for 700, which
  // keeps the zoom as it was.
  scrollView_->setGeometry(0, 0, width(), std::max(height() - coveredHeight_, 1));
  // A web page is scrolled rather than shrunk.
  scrollView_->setFittingArea(size(), application_ != kBrowserApplication);
}

void RemoteView::zoomToggle() {
  scrollView_->zoomToggle(mouse_.lastPoint());
}

void RemoteView::setCoveredHeight(int height) {
  // Scrolling follows growth alone. SessionChrome calls this on each layout, and an unchanged
  // height must not pull the user back to the last click.
  const bool grew = height > coveredHeight_;
  coveredHeight_ = height;
  layOut();
  if (grew) scrollView_->reveal(mouse_.lastPoint());
}

void RemoteView::adjustScrollViewInsets(bool forPointer) {
  const int inset = forPointer ? kPointerInset : 0;
  scrollView_->setContentInsets({0, 0, inset, inset});
}

void RemoteView::informPanScrollView(QPoint direction) {
  scrollView_->setPanSpeed(direction * kPointerPanSpeed);
}

void RemoteView::setScrollViewBackGround(int application) {
  scrollView_->setShowsPattern(application == kBrowserApplication);
}

QPoint RemoteView::remotePointAt(QPoint windowPosition) const {
  const SurfaceView* view = myScrollViewSubView();
  return view->toRemote(view->mapFrom(window(), windowPosition));
}

void RemoteView::activateKeyboardState(KeyboardState state) {
  // Asking for Arrows while Arrows shows gives System, whereas None asked for twice stays None.
  const bool samePanel = state == keyboardState_ && state != KeyboardState::None;
  keyboardState_ = samePanel ? KeyboardState::System : state;
  // Listeners read keyboardState() during this signal, so the state is stored first. The system
  // keyboard is switched after it, which lets SessionChrome still measure that keyboard when a
  // panel takes its place.
  emit keyboardStateChanged(keyboardState_);
  keyCapture_->setSystemKeyboardWanted(keyboardState_ == KeyboardState::System);
}

void RemoteView::toggleKeyboard() {
  // With a key panel showing, neither branch applies and the panel stays.
  if (keyboardState_ == KeyboardState::None) return activateKeyboardState(KeyboardState::System);
  if (keyboardState_ == KeyboardState::System) activateKeyboardState(KeyboardState::None);
}

void RemoteView::captureKeyboard() {
  keyCapture_->setFocus();
}

void RemoteView::KeyPadWasClicked(const KeyChord& chord) {
  if (chord.empty() || chord.size() > kLongestChord) return;
  playTapSound();
  // A lone key goes out as a scan code even if its number equals kGraveAccent; the character needs
  // at least one modifier before it.
  if (chord.size() < 2 || chord.back() != kGraveAccent) return typist_.typeChord(chord);

  const auto modifiers = std::span(chord).first(chord.size() - 1);
  // Modifiers go down in order and come up in reverse around the character. This path passes the
  // typist by, so keySent has to be emitted here.
  for (const ScanCode key : modifiers) sendKey(key, true);
  sendUnicodeKey(kGraveAccent, true);
  sendUnicodeKey(kGraveAccent, false);
  std::for_each(modifiers.rbegin(), modifiers.rend(), [](ScanCode key) { sendKey(key, false); });
  emit keySent();
}

void RemoteView::keyPadTyped(QChar character) {
  playTapSound();
  typist_.typeKeys(character);
}

int RemoteView::sendNSStringAsKeyInput(const QString& text) {
  // Caps Lock is let go before the text, whose case it could otherwise change.
  keyCapture_->releaseCapsLock();
  return typist_.typeText(text);
}

void RemoteView::invokeCopy() {
  typist_.typeChord({shortcutModifier(), kScanC});
}

void RemoteView::invokePaste() {
  typist_.typeChord({shortcutModifier(), kScanV});
}

void RemoteView::invokeEscapeKey() {
  typist_.typeChord({kScanEscape});
}

void RemoteView::releaseAllInput() {
  keyCapture_->releaseAllKeys();
  mouse_.releaseAll();
}

void RemoteView::toggleServerApplication(int application) {
  application_ = application;
  // SessionChrome picks its bars by this global. The scroll view learns the new fitting rule at
  // the next layOut(), which SessionChrome::refreshToolBar() brings about.
  gDeskAppShowing = application;
  const bool browser = application == kBrowserApplication;
  if (browser) {
    scrollView_->setZoomScale(1);
    scrollView_->setContentOffset({});
  } else {
    scrollView_->setPageSize({});
  }
  VC_toggleServerApp(kAgentMarker, browser);
}

void RemoteView::toggleServerApplication0() {
  toggleServerApplication(application_);
  VC_requestServerCapabilities();
}

void RemoteView::setupFrameMoverTimer() {
  scrollView_->placeRequestedSection();
}

void RemoteView::performContentSizeReset() {
  gContentSizeResetDoneOnce = true;
  // Browser mode ends before the fit, which is then made for the desktop and not for the page.
  scrollView_->setPageSize({});
  scrollView_->zoomToFit();
}

void RemoteView::performContentSizeUpdate(int pageWidth, int pageHeight) {
  scrollView_->setPageSize({pageWidth, pageHeight});
}

void RemoteView::remoteTextFocusChanged(bool focused) {
  // A key panel counts as editing too: remote focus leaves it open, and loss of focus closes it.
  // The setting governs opening alone.
  const bool editing = keyboardState_ != KeyboardState::None;
  if (focused == editing) return;
  if (!focused) return activateKeyboardState(KeyboardState::None);
  if (ConnectionManagerHelper::getSettingsBool(setting::kKeyboardDetection)) {
    activateKeyboardState(KeyboardState::System);
  }
}

void RemoteView::zoomToWindow(const AgentWindowRect& window) {
  if (platform::isTablet() || !gFirstInteractionFlag) return;
  const QSize size = screenSize();
  const auto corner = [&](int x, int y) {
    return QPoint(std::clamp(x, 0, size.width()), std::clamp(y, 0, size.height()));
  };
  // The window's right and bottom lie just past its last pixel, while QRect includes its corner. A
  // window from 0 to 800 becomes 0 to 799, which is 800 wide. Clamping first cuts off what hangs
  // over the desktop's edge.
  scrollView_->zoomToRect(
      QRect(corner(window.left, window.top), corner(window.right, window.bottom) - QPoint(1, 1)));
}

}  // namespace zerb
