/*
 * Arranges the session screen and routes its commands. Gestures, toolbar commands and keyboard
 * changes alter a little shared state, chiefly which bars are wanted, the keyboard heights and the
 * remote view's keyboard state, and then layOut() works out every position afresh from it. The
 * bottom bars hang on one number, lift_, which layOut() animates and placeBottomBars() applies at
 * each step. The remote view may be absent, so code that reaches it checks first. After one of the
 * screen's own fields closes, captureKeyboard() gives typing back to the desktop.
 */
#include "screens/session/session_chrome.h"

#include <QKeyEvent>
#include <algorithm>

#include "agent/agent_state.h"
#include "platform/device.h"
#include "platform/strings.h"
#include "screens/session/address_bar.h"
#include "screens/session/key_pad.h"
#include "screens/session/remote_view.h"
#include "ui/animation.h"
#include "ui/painting.h"
#include "ui/window.h"

namespace zerb {
namespace {

using Command = SessionToolbars::Command;
using ui::theme::kToolbarHeight;

constexpr auto kBarSlideTime = 600ms;
constexpr auto kKeyboardSlideTime = 300ms;
constexpr auto kHighlightTime = 150ms;
constexpr auto kPanStepInterval = 500ms;
constexpr int kHighlightSide = 36;
constexpr int kShowButtonMargin = 3;

QWidget* makeClickHighlight(QWidget* screen) {
  // A corner radius of half the side makes the square a disc. It lets mouse events through, so
  // that it cannot swallow a second click at the same spot.
  auto* glow = new ui::Panel(ui::withAlpha(ui::theme::kWarning, 0.55), kHighlightSide / 2, screen);
  glow->resize(kHighlightSide, kHighlightSide);
  glow->setAttribute(Qt::WA_TransparentForMouseEvents);
  glow->hide();
  return glow;
}

// None and System have no panel of their own; keyboardHeight() takes an empty result as the sign
// to use the system keyboard's height.
std::optional<KeyPanel> panelFor(KeyboardState state) {
  switch (state) {
    case KeyboardState::FunctionKeys: return KeyPanel::FunctionKeys;
    case KeyboardState::Combinations: return KeyPanel::Combinations;
    case KeyboardState::Arrows: return KeyPanel::Arrows;
    default: return std::nullopt;
  }
}

// Moves a widget to its place on the screen or beyond the edge. Out there it is hidden, so that
// the keyboard focus cannot reach it.
void slide(QWidget* widget, const QRect& to, bool shown, std::chrono::milliseconds duration) {
  // Shown before it moves and hidden after it arrives, so that the slide is seen in both
  // directions.
  if (shown) widget->show();
  ui::animateGeometry(widget, to, duration, [widget, shown] { widget->setVisible(shown); });
}

}  // namespace

SessionChrome::SessionChrome()
    : clickHighlight_(makeClickHighlight(this)),
      pointer_(this),
      addressBar_(new AddressBar(this)),
      showButton_(new MovableSubView(
          ui::Image::named(platform::isTablet() ? "ExpandMenu.png" : "Show_toobar_icon_down.png"),
          localized("SESSION_SHOW_TOOLBAR"), this)),
      textArea_(this),
      toolbars_(this),
      keyPad_(new KeyPad(this)) {
  // This promises Qt that paintEvent() covers the whole widget, which its black fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  addressBar_->hide();
  showButton_->hide();
  connect(&toolbars_, &SessionToolbars::commandChosen, this, &SessionChrome::perform);
  connect(showButton_, &MovableSubView::activated, this, &SessionChrome::executeToolbarsHideShow);
  connect(&pointer_, &MousePointer::clicked, this, &SessionChrome::didClick);
  connect(&pointer_, &MousePointer::visibilityChanged, &toolbars_,
          &SessionToolbars::showPointerState);
  connectGestures();
  connectEditors();
}

// The child widgets outlive the members, and lose the focus or their touch as they go.
SessionChrome::~SessionChrome() {
  // This cuts the lambda connections as well, since they name this object as their context.
  for (QObject* child : children()) child->disconnect(this);
}

void SessionChrome::connectGestures() {
  using ui::GestureRecognizer;
  auto* gestures = new GestureRecognizer(this);
  connect(gestures, &GestureRecognizer::threeFingerTapped, this, [this] {
    if (remoteView_) remoteView_->toggleKeyboard();
  });
  connect(gestures, &GestureRecognizer::twoFingerTapped, this, [this](QPointF position) {
    if (pointer_.mouseCursorIsVisible()) return pointer_.mouseCursorBtn();
    pointer_.showExpandedAt(position.toPoint());
  });
  connect(gestures, &GestureRecognizer::twoFingerPanned, this,
          [this](GestureRecognizer::Phase phase, QPointF translation) {
            // The recognizer reports the distance from the start of the gesture, so the remembered
            // value starts at zero with each one.
            if (phase == GestureRecognizer::Phase::Began) lastPanTranslation_ = 0;
            if (phase != GestureRecognizer::Phase::Ended) handlePanGesture(translation.y());
          });
}

void SessionChrome::connectEditors() {
  connect(addressBar_, &AddressBar::editingChanged, this, [this] {
    // Editing an address brings up the top bar and perhaps the keyboard toolbar. The capture after
    // it does nothing until the editing has ended.
    layOut(kKeyboardSlideTime);
    captureKeyboard();
  });
  connect(&textArea_, &TextEntryArea::openChanged, this, [this](bool open) {
    // System is the one state that leaves the text area open in keyboardStateChanged(); a key
    // panel still showing has to give way to it.
    if (open && remoteView_) remoteView_->activateKeyboardState(KeyboardState::System);
    captureKeyboard();
    layOut(kKeyboardSlideTime);
  });
}

QSize SessionChrome::sessionArea() const {
  return size() - QSize(0, kToolbarHeight);
}

void SessionChrome::setRemoteView(RemoteView* view) {
  // Keys and buttons are let go through the old view, so this must come before its deletion.
  // `view` must not be the one already held, as that one is destroyed here.
  prepareToDisappear();
  delete remoteView_;
  remoteView_ = view;
  pointer_.setRemoteView(view);
  if (!view) return;

  view->setParent(this);
  // The newest child would otherwise lie on top of the bars.
  view->lower();
  connect(view, &RemoteView::keyboardStateChanged, this, &SessionChrome::keyboardStateChanged);
  connect(view, &RemoteView::keySent, this, [this] { toolbars_.modifierKeys().clear(); });
  connect(view, &RemoteView::keyboardLeaveRequested, this, &SessionChrome::focusToolbar);
  connect(view, &RemoteView::tapped, this, [this](QPoint where) { didClick(where, true); });
  connect(view, &RemoteView::touched, this, [this] {
    // The address field must give up editing first, or captureKeyboard() would leave the focus
    // there.
    addressBar_->shrinkURLTextFieldAndDismissKeyboard();
    captureKeyboard();
  });
  // Qt drops these connections when the view is destroyed, so a later session does not get a chord
  // twice.
  connect(keyPad_, &KeyPad::chordPressed, view, &RemoteView::KeyPadWasClicked);
  connect(keyPad_, &KeyPad::characterPressed, view, &RemoteView::keyPadTyped);
  connect(&textArea_, &TextEntryArea::sendRequested, view, &RemoteView::sendNSStringAsKeyInput);
  layOut(0ms);
  view->show();
  captureKeyboard();
}

void SessionChrome::refreshToolBar() {
  // gDeskAppShowing must hold the new application by now; RemoteView::toggleServerApplication()
  // sets it.
  if (gDeskAppShowing != kBrowserApplication) addressBar_->updateWebSiteTitle({});
  if (remoteView_) remoteView_->setScrollViewBackGround(gDeskAppShowing);
  toolbars_.removeClickMode();
  layOut(kBarSlideTime);
}

void SessionChrome::executeToolbarsHideShow() {
  toolBarsVisible_ = !toolBarsVisible_;
  captureKeyboard();
  layOut(kBarSlideTime);
}

void SessionChrome::prepareToAppear() {
  toolBarsVisible_ = true;
  pointer_.view()->setExpanded(false);
  toolbars_.removeClickMode();
  toolbars_.modifierKeys().clear();
  layOut(0ms);
}

void SessionChrome::prepareToDisappear() {
  if (pointer_.mouseCursorIsVisible()) pointer_.setupMouseCursorView(false, false);
  closeKeyboards();
  // Without a remote view closeKeyboards() has no effect, so the latched modifiers are cleared
  // here in any case.
  toolbars_.modifierKeys().clear();
  if (remoteView_) remoteView_->releaseAllInput();
}

void SessionChrome::perform(Command command) {
  if (command == Command::Menu) {
    captureKeyboard();  // so that typing goes to the desktop after whatever the menu opens
    emit menuRequested();
    return;
  }
  if (command == Command::HideToolbars) return executeToolbarsHideShow();
  // The menu and the hiding of the toolbars work without a session; the commands below need one.
  if (!remoteView_) return;
  switch (command) {
    case Command::Pointer: return pointer_.mouseCursorBtn();
    case Command::Zoom: return remoteView_->zoomToggle();
    case Command::Escape: return remoteView_->invokeEscapeKey();
    case Command::Copy: return remoteView_->invokeCopy();
    case Command::Paste: return remoteView_->invokePaste();
    case Command::Keyboard: return remoteView_->activateKeyboardState(KeyboardState::System);
    case Command::Arrows: return remoteView_->activateKeyboardState(KeyboardState::Arrows);
    case Command::FunctionKeys:
      return remoteView_->activateKeyboardState(KeyboardState::FunctionKeys);
    case Command::Combinations:
      return remoteView_->activateKeyboardState(KeyboardState::Combinations);
    case Command::Done:
      // The keyboard toolbar can be up for the address field alone, so Done ends that editing
      // first and closes the session's keyboard otherwise.
      if (addressBar_->isEditing()) return addressBar_->shrinkURLTextFieldAndDismissKeyboard();
      return closeKeyboards();
    default: return;
  }
}

void SessionChrome::handlePanGesture(qreal translation) {
  // The last translation is updated even when the step is dropped, so the direction is that of the
  // latest movement. After 10 and a dropped 30, a report of 25 is a movement of -5; measured from
  // 10 it would seem to be +15.
  const qreal movement = translation - std::exchange(lastPanTranslation_, translation);
  // At most one wheel step goes out per half second, however fast the fingers move.
  if (!remoteView_ || Clock::now() - lastPanScrollingUpdate_ <= kPanStepInterval) return;
  lastPanScrollingUpdate_ = Clock::now();
  remoteView_->mouse().wheel(movement >= 0);
}

void SessionChrome::didClick(QPoint windowPosition, bool highlight, bool endsClickMode) {
  if (endsClickMode) toolbars_.removeClickMode();
  addressBar_->shrinkURLTextFieldAndDismissKeyboard();
  if (!highlight) return;
  // The point comes in window coordinates. The centre of a 36 pixel square is at 17, so a click at
  // (100, 100) on this screen puts the disc's corner at (83, 83).
  clickHighlight_->move(mapFrom(window(), windowPosition) - clickHighlight_->rect().center());
  clickHighlight_->show();
  highlightTimer_.start(kHighlightTime, [this] { clickHighlight_->hide(); });
}

void SessionChrome::focusToolbar() {
  // Showing the toolbars hands the focus to the desktop, so the first item asks for it afterwards.
  // The bar must have at least one item.
  if (!toolBarsVisible_) executeToolbarsHideShow();
  const ui::Toolbar* bar =
      showsKeyboardToolbar() ? toolbars_.toolBarKeybd() : toolbars_.toolBarDesk();
  bar->items().front()->view()->setFocus(Qt::TabFocusReason);
}

KeyboardState SessionChrome::keyboardState() const {
  return remoteView_ ? remoteView_->keyboardState() : KeyboardState::None;
}

void SessionChrome::closeKeyboards() {
  if (remoteView_) remoteView_->activateKeyboardState(KeyboardState::None);
}

void SessionChrome::keyboardStateChanged(KeyboardState state) {
  // A wait left from the keyboard's last disappearance would otherwise close the state that has
  // just been asked for.
  keyboardGoneTimer_.stop();
  addressBar_->shrinkURLTextFieldAndDismissKeyboard();
  if (state != KeyboardState::System) textArea_.setOpen(false);
  // A key latched out of sight would change whatever is typed next.
  if (state == KeyboardState::None) toolbars_.modifierKeys().clear();
  toolbars_.showKeyboardState(state);
  captureKeyboard();

  if (const std::optional<KeyPanel> panel = panelFor(state)) {
    // A panel takes over the height of the keyboard it replaces, so the bars stay where they are.
    // It is read just when the keypad comes up, because the system keyboard then goes and its
    // height drops to 0; changing from one panel to another keeps the first value.
    if (keyPad_->isHidden()) panelHeight_ = systemKeyboardHeight_;
    keyPad_->showKeyPanel(*panel);
  } else {
    keyPad_->hide();
  }
  layOut(kKeyboardSlideTime);
}

void SessionChrome::keyboardFrameChanged(const QRect& frame) {
  const int before = systemKeyboardHeight_;
  const int top = mapFrom(window(), frame.topLeft()).y();
  // Only the part that covers this view counts: with a height of 800 and a keyboard starting at
  // 500 it is 300, and a keyboard below the bottom edge gives 0.
  systemKeyboardHeight_ = frame.isEmpty() ? 0 : std::max(height() - top, 0);
  layOut(kKeyboardSlideTime);

  // The user may have put the keyboard away, or it may only be passing to another text view.
  if (before == 0 || systemKeyboardHeight_ > 0) return keyboardGoneTimer_.stop();
  keyboardGoneTimer_.start(kKeyboardSlideTime, [this] {
    // By now a panel may have taken the keyboard's place; the state is then no longer System and
    // stays.
    if (keyboardState() == KeyboardState::System) closeKeyboards();
  });
}

void SessionChrome::captureKeyboard() {
  const auto* host = qobject_cast<ui::Window*>(window());
  // An open text area or address field keeps the focus, and so does an overlay on the window.
  if (!remoteView_ || textArea_.isOpen() || addressBar_->isEditing()) return;
  if (host && !host->topOverlay()) remoteView_->captureKeyboard();
}

bool SessionChrome::showsKeyboardToolbar() const {
  // With a hardware keyboard the height is 0, and editing an address leaves the desktop toolbar in
  // place.
  const bool typesAddress = addressBar_->isEditing() && systemKeyboardHeight_ > 0;
  return keyboardState() != KeyboardState::None || typesAddress;
}

int SessionChrome::keyboardHeight() const {
  if (!panelFor(keyboardState())) return systemKeyboardHeight_;
  // A panel opened with no system keyboard up has no height to take over and gets the nominal one
  // for the screen's orientation.
  return panelHeight_ > 0 ? panelHeight_ : KeyPad::nominalHeight(width() > height());
}

void SessionChrome::layOut(std::chrono::milliseconds duration) {
  // Editing shows the address bar even while the toolbars are hidden.
  const bool showsTopBar =
      addressBar_->isEditing() || (toolBarsVisible_ && gDeskAppShowing == kBrowserApplication);
  const int top = showsTopBar ? AddressBar::kHeight : 0;
  slide(addressBar_, {0, top - AddressBar::kHeight, width(), AddressBar::kHeight}, showsTopBar,
        duration);
  addressBar_->setCurtainGeometry(rect() - QMargins(0, top, 0, 0));

  const int restingLift = toolBarsVisible_ ? kToolbarHeight : 0;
  // The cap keeps one bar's height free above the toolbar. On a screen 400 high, with a bar of say
  // 50 and a keyboard of 320, the lift is 350 instead of 370.
  const int raisedLift = std::min(keyboardHeight() + kToolbarHeight, height() - kToolbarHeight);
  const int lift = showsKeyboardToolbar() ? raisedLift : restingLift;
  // The right bar is swapped in at the present lift before anything moves. The animation starts
  // from that lift too, so a layout in the middle of a slide goes on from where the bars are.
  placeBottomBars(lift_);
  ui::animate(this, "lift", duration, [this, from = lift_, lift](qreal progress) {
    placeBottomBars(from + qRound((lift - from) * progress));
  });

  // The button is offered when no bar will be left at the bottom. This goes by the target and not
  // by lift_, which is still on its way.
  const bool offersShowButton = lift == 0;
  QRect corner = showButton_->rect();
  corner.moveBottomRight(rect().bottomRight() - QPoint(kShowButtonMargin, kShowButtonMargin));
  if (!offersShowButton) corner.moveTop(height());
  slide(showButton_, corner, offersShowButton, duration);

  if (!remoteView_) return;
  // The remote view is sized for the resting bar, so a keyboard covers it without resizing it. A
  // lift of 350 over a resting 50 covers 300; with the toolbars hidden the whole 350 is covered.
  remoteView_->setGeometry(rect() - QMargins(0, top, 0, restingLift));
  remoteView_->setCoveredHeight(std::max(lift - restingLift, 0));
}

void SessionChrome::placeBottomBars(int lift) {
  lift_ = lift;
  const QRect frame(0, height() - lift, width(), kToolbarHeight);
  // The text area's bar comes before the keyboard's, and that before the desktop's. All get the
  // same frame, so a swap does not jump, and at lift 0 none is visible.
  ui::Toolbar* shown = textArea_.isOpen()       ? textArea_.toolBarEditKeybd()
                       : showsKeyboardToolbar() ? toolbars_.toolBarKeybd()
                                                : toolbars_.toolBarDesk();
  for (ui::Toolbar* bar :
       {toolbars_.toolBarDesk(), toolbars_.toolBarKeybd(), textArea_.toolBarEditKeybd()}) {
    bar->setGeometry(frame);
    bar->setVisible(bar == shown && lift > 0);
  }
  // QRect's bottom is its last row, so the keypad starts one below it. With the toolbar at its
  // highest, one bar's height stays free above it and it takes another, hence the limit of the
  // height less two bars.
  keyPad_->setGeometry(0, frame.bottom() + 1, width(),
                       std::min(keyboardHeight(), height() - 2 * kToolbarHeight));
  textArea_.layOut({0, 0, width(), frame.top()},
                   keyboardState() != KeyboardState::None && !addressBar_->isEditing());
}

// Only keys pressed on the screen's own controls come here: the desktop keeps all of its own.
void SessionChrome::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return event->ignore();
  // The text area closes first, as captureKeyboard() holds back while it is open. Other keys are
  // ignored above and pass on to the parent.
  textArea_.setOpen(false);
  captureKeyboard();
}

void SessionChrome::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), Qt::black);
}

void SessionChrome::resizeEvent(QResizeEvent*) {
  // No slide here: the bars have to fit the new size at once.
  layOut(0ms);
  if (pointer_.mouseCursorIsVisible()) pointer_.setupMouseCursorView(true, true);
}

void SessionChrome::showEvent(QShowEvent*) {
  // Each showing connects anew, so the old connection goes first or a change would be handled
  // twice. The present frame is then read directly, since the signal tells of later changes only.
  disconnect(keyboardFrameConnection_);
  if (auto* host = qobject_cast<ui::Window*>(window())) {
    keyboardFrameConnection_ = connect(host, &ui::Window::keyboardFrameChanged, this,
                                       &SessionChrome::keyboardFrameChanged);
    keyboardFrameChanged(host->keyboardFrame());
  }
}

}  // namespace zerb
