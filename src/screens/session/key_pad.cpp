/*
 * Shows one panel of keys as a grid of caps and reports what they stand for through signals,
 * without sending anything itself. showKeyPanel() replaces all caps with new ones made from
 * keysOfPanel(), and layOut() places whatever caps_ then holds. A click goes to keyPadPress(),
 * which switches panels, emits a character, or passes a chord to sendKeyPadPress() to be joined
 * with the latched modifiers.
 */
#include "screens/session/key_pad.h"

#include <QMouseEvent>
#include <algorithm>

#include "model/current_host.h"
#include "platform/device.h"
#include "screens/session/input_funnel.h"
#include "screens/session/modifier_keys.h"
#include "ui/controls.h"
#include "ui/painting.h"

namespace zerb {
namespace {

// On a wide screen the keys stay within reach of one another.
constexpr QSize kLargestGrid{840, 304};
constexpr int kPadding = 3;
constexpr int kCapRadius = 7;

}  // namespace

// One key of the panel. It owns its copy of the table entry, which layOut() and keyPadPress() read
// through key().
class KeyPad::Cap : public ui::Pressable {
 public:
  Cap(KeyPadKey key, QWidget* parent) : Pressable(parent), key_(std::move(key)) {
    setAccessibleName(key_.title);
  }

  const KeyPadKey& key() const { return key_; }

 private:
  void paintEvent(QPaintEvent*) override {
    using namespace ui::theme;
    ui::SmoothPainter painter(this);
    const bool large = height() > 58;
    // The widget fills its whole cell; the gap between neighbouring caps is only this painted
    // margin.
    const QRectF cap = QRectF(rect()) - (QMarginsF() + (large ? 4 : 2.5));
    const QColor face = key_.panel ? kOutline : kSurface;
    ui::fillRounded(painter, cap.translated(0, 1), kCapRadius, kDisabledText);
    ui::fillRounded(painter, cap, kCapRadius,
                    ui::mix(face, kAccent,
                            isDown()      ? 0.3
                            : isHovered() ? 0.08
                                          : 0));
    if (ui::showsFocus(this)) ui::strokeRounded(painter, cap, kCapRadius, kAccent, 2);

    // An icon takes the place of the title, which then serves only as the accessible name.
    if (key_.icon) {
      QRectF icon(0, 0, large ? 26 : 20, large ? 26 : 20);
      icon.moveCenter(cap.center());
      ui::Image::symbol(key_.icon).paint(painter, icon, kText);
      return;
    }
    const int size = (key_.character ? 21 : 15) + (large ? 4 : 0);
    painter.setFont(ui::shrunkToFit(key_.title, ui::theme::font(size), cap.width() - 6, 9));
    painter.setPen(kText);
    painter.drawText(cap, Qt::AlignCenter, key_.title);
  }

  KeyPadKey key_;
};

KeyPad::KeyPad(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background, so paintEvent() has to fill the entire rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

int KeyPad::nominalHeight(bool landscape) {
  if (platform::isTablet()) return landscape ? 352 : 264;
  return landscape ? 162 : 216;
}

void KeyPad::showKeyPanel(KeyPanel panel) {
  // Read before the old caps are hidden, because hiding the focused one moves the focus away.
  const bool hadFocus = isAncestorOf(window()->focusWidget());
  for (Cap* cap : std::exchange(caps_, {})) {
    cap->hide();
    cap->deleteLater();  // One of them may be the switch key that is being pressed.
  }
  for (KeyPadKey& key : keysOfPanel(panel, isGHostMac)) {
    auto* cap = new Cap(std::move(key), this);
    connect(cap, &Cap::clicked, this, [this, cap] { keyPadPress(cap->key()); });
    cap->show();
    caps_.push_back(cap);
  }
  layOut();
  show();
  // This needs a panel with at least one key. The first key in the table's order gets the focus.
  if (hadFocus) caps_.front()->setFocus(Qt::TabFocusReason);
}

void KeyPad::keyPadPress(const KeyPadKey& key) {
  // The key belongs to a cap that this call discards; it stays valid because deleteLater() waits
  // for the event loop.
  if (key.panel) return showKeyPanel(*key.panel);
  if (key.character == 0) return sendKeyPadPress(key.chord);

  const KeyChord byLayout = chordForCharacter(key.character);
  // The host's layout has no key for this character, so it leaves alone, without the latched
  // modifiers.
  if (byLayout.empty()) {
    emit characterPressed(key.character);
    return;
  }
  // The VNC client shifts characters for the left Shift only.
  const bool ownChordFits =
      !key.chord.empty() && !isGHostVnc && byLayout == KeyChord{kScanShift, key.chord.back()};
  // The key's own chord is used only where the layout agrees on the position. For ^ that is {right
  // Shift, 7} when the layout gives {kScanShift, 7}; otherwise the layout's chord goes out.
  sendKeyPadPress(ownChordFits ? key.chord : byLayout);
}

void KeyPad::sendKeyPadPress(const KeyChord& chord) {
  KeyChord all = latchedModifierKeys();
  // A modifier that the chord already has is dropped from the latched ones, so that it is not
  // pressed twice: latched Ctrl with Ctrl+C stays {Ctrl, 46}, while latched Alt gives {Alt, Ctrl,
  // 46}.
  std::erase_if(all, [&](ScanCode key) { return std::ranges::find(chord, key) != chord.end(); });
  all.insert(all.end(), chord.begin(), chord.end());
  emit chordPressed(all);
}

void KeyPad::layOut() {
  // A pad 1200 wide gets a grid of 840 from x = 180; one 360 wide gets 354.
  QRectF grid({}, (size() - QSize(2 * kPadding, 2 * kPadding)).boundedTo(kLargestGrid));
  grid.moveCenter(QRectF(rect()).center());
  const QSizeF cell(grid.width() / kKeyPadColumns, grid.height() / kKeyPadRows);
  for (Cap* cap : caps_) {
    const KeyPadKey& key = cap->key();
    cap->setGeometry(QRectF(grid.x() + key.column * cell.width(),
                            grid.y() + key.row * cell.height(), key.width * cell.width(),
                            cell.height())
                         .toRect());
  }
}

void KeyPad::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), ui::theme::kSeparator);
}

void KeyPad::resizeEvent(QResizeEvent*) {
  layOut();
}

void KeyPad::mousePressEvent(QMouseEvent* event) {
  // Accepting the press keeps a tap beside the caps from reaching the parent widget.
  event->accept();
}

}  // namespace zerb
