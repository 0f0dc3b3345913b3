// The funnel through which every key and mouse event leaves for the session. Main thread only.
#pragma once

#include <QPoint>
#include <QSize>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "base/clock.h"
#include "desktop/input_ring.h"
#include "desktop/keyboard_layouts.h"
#include "platform/timer.h"

class QString;

namespace zerb {

// Queues one event for the protocol thread. Without a session it is dropped.
void checkRDPSendInput(uint16_t type, uint16_t flags, uint16_t p1, uint16_t p2 = 0);

// `flags` are added to the event's own: kKeyAsHeld, or none.
void sendKey(ScanCode key, bool pressed, uint16_t flags = 0);
void sendUnicodeKey(char16_t unit, bool pressed);
// Presses the keys in order and releases them in reverse.
void sendChord(const KeyChord& chord);

// The keys that type `character` on the current host; empty when it must go as Unicode.
KeyChord chordForCharacter(char32_t character);

// Clicks, if tap sounds are on.
void playTapSound();

// Types chords and text in order, only as fast as the protocol thread takes them up.
class Typist {
 public:
  // `afterStroke` runs when a character or a chord has been sent.
  explicit Typist(std::function<void()> afterStroke) : afterStroke_(std::move(afterStroke)) {}

  void typeChord(KeyChord chord);
  // Uses the host's keys wherever it has them, so that they combine with held modifiers.
  void typeKeys(const QString& text);
  // Relies on the host's layout only for letters, digits, tab and line break, or when it is the US
  // one; all else goes as Unicode. Returns the number of characters sent before it returned.
  int typeText(const QString& text);

 private:
  struct Stroke {
    KeyChord chord;
    char32_t character = 0;  // when there is no chord
  };

  int feed();

  std::function<void()> afterStroke_;
  std::deque<Stroke> remainder_;
  platform::Timer timer_;
};

enum class MouseButton { Left, Right, Middle };

// The remote mouse. Points are in remote pixels and are clamped to the desktop.
class RemoteMouse {
 public:
  void setDesktopSize(QSize size) { desktopSize_ = size; }
  // Where the mouse was last put; the middle of the desktop before that.
  QPoint lastPoint() const;

  void move(QPoint point);
  // For fingers: sends at most eight moves a second, always ending with the latest.
  void sendMouseMoveDelayedTillRefresh(QPoint point);
  void press(MouseButton button, QPoint point);
  // Does nothing unless the button is held.
  void release(MouseButton button, QPoint point);
  void click(MouseButton button, QPoint point);
  void wheel(bool down);
  void releaseAll();

 private:
  void place(QPoint point);
  void park(QPoint point, Duration delay);
  void flushParkedMove();
  void send(uint16_t flags);

  QSize desktopSize_{1, 1};
  std::optional<QPoint> point_;
  std::map<MouseButton, uint16_t> held_;  // with the bit that the press carried
  TimePoint lastMove_;
  platform::Timer parkedMove_;
};

}  // namespace zerb
