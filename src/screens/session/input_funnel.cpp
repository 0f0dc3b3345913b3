/*
 * Turns keys, chords, text and pointer actions into entries of the shared bufferedInputs ring, and
 * checkRDPSendInput() is the one place here that pushes to it. Typist keeps unsent strokes in a
 * queue that feed() drains, while RemoteMouse keeps the last point, the held buttons and at most
 * one parked move. Both hold back when the ring is down to its reserve and go on from a timer.
 * Button and wheel events push without that check, after any parked move, so the order seen by the
 * server stays that of the user's actions.
 */
#include "screens/session/input_funnel.h"

#include <QString>
#include <algorithm>

#include "desktop/connection_flags.h"
#include "model/current_host.h"
#include "model/settings_access.h"
#include "platform/sound.h"
#include "screens/session/session_state.h"

namespace zerb {
namespace {

constexpr auto kRetryInterval = 16ms;
constexpr auto kMoveInterval = 125ms;
// Bounds one pass of feed(): 250 characters take at least three passes, with a wait of
// kRetryInterval between them.
constexpr int kCharactersAtOnce = 100;
// Typed text and mouse moves leave this much of the ring to single keys and clicks.
constexpr size_t kReservedRoom = 32;

// Asked once before a whole stroke, not before each event, so the reserve also has to absorb the
// rest of that stroke.
bool ringHasRoom() {
  return bufferedInputs.room() > kReservedRoom;
}

// Servers ignore a line break that comes as a character; it has to be the Return key.
bool alwaysGoesByKey(char32_t character) {
  if (character == U'\t' || character == U'\n') return true;
  return character < 0x80 && QChar::isLetterOrNumber(character);
}

uint16_t buttonBit(MouseButton button) {
  if (button == MouseButton::Middle) return kMouseButton3;
  const bool swapped = ConnectionManagerHelper::getSettingsBool(setting::kSwapMouseButtons);
  // The inequality flips the choice when the setting is on: Left unswapped is true != false, hence
  // button 1; Left swapped is true != true, hence button 2.
  return (button == MouseButton::Left) != swapped ? kMouseButton1 : kMouseButton2;
}

}  // namespace

void checkRDPSendInput(uint16_t type, uint16_t flags, uint16_t p1, uint16_t p2) {
  if (gConnectedFlag) bufferedInputs.push({type, flags, p1, p2});
}

void sendKey(ScanCode key, bool pressed, uint16_t flags) {
  if (key == kScanWindows) key |= kKeyExtended;
  // Over VNC the left Shift only chooses the keysym, and not every server adds the Shift that a
  // capital needs. The right one goes out as Shift_L, as it does from a keyboard.
  const bool withRightShift = key == kScanShift && isGHostVnc;
  // The right Shift goes down before the left and comes up after it, so it encloses the left one's
  // events. The inner call is for another key and goes no deeper.
  if (withRightShift && pressed) sendKey(kScanRightShift, true);
  // The extended bit travels in the flags and the low byte as the code: kKeyExtended | 83 becomes
  // the flag kKeyExtended with code 83.
  checkRDPSendInput(kInputScanCode, flags | (key & kKeyExtended) | (pressed ? 0 : kKeyReleased),
                    key & 0xFF);
  if (withRightShift && !pressed) sendKey(kScanRightShift, false);
}

void sendUnicodeKey(char16_t unit, bool pressed) {
  checkRDPSendInput(kInputUnicode, pressed ? 0 : kKeyReleased, unit);
}

// An empty chord sends nothing, which feed() relies on for characters that go as Unicode.
void sendChord(const KeyChord& chord) {
  for (const ScanCode key : chord) sendKey(key, true);
  std::for_each(chord.rbegin(), chord.rend(), [](ScanCode key) { sendKey(key, false); });
}

KeyChord chordForCharacter(char32_t character) {
  if (!isGHostVnc) return keyCodeRemapTable(character);
  // The VNC client reads scan codes as those of a US keyboard, but lacks the key of ` and ~. These
  // four go as keysyms of their own, and the client holds Shift for those that need it.
  if (std::u32string_view(U"`~\\|").find(character) != std::u32string_view::npos) return {};
  return keyCodeRemapTable(character, language_maps.front());
}

void playTapSound() {
  if (gTapSoundEnabled) platform::playShortSound("tock");
}

// The chord must hold at least one key, since feed() takes an empty one as the sign to send the
// character instead.
void Typist::typeChord(KeyChord chord) {
  remainder_.push_back({std::move(chord)});
  feed();
}

void Typist::typeKeys(const QString& text) {
  for (const char32_t character : text.toUcs4()) {
    remainder_.push_back({chordForCharacter(character), character});
  }
  feed();
}

int Typist::typeText(const QString& text) {
  const bool usLayout = gLanguageMap == &language_maps.front();
  for (const char32_t character : text.toUcs4()) {
    // On another layout "a" still goes by key but "!" as Unicode. A character sent by key may also
    // find no chord, and then feed() falls back to Unicode.
    const bool byKey = alwaysGoesByKey(character) || (usLayout && character >= U' ');
    remainder_.push_back({byKey ? chordForCharacter(character) : KeyChord{}, character});
  }
  return feed();
}

int Typist::feed() {
  // Without a session the whole queue is dropped, and the callback runs once for all of it rather
  // than once per stroke.
  if (!gConnectedFlag) {
    if (!remainder_.empty()) afterStroke_();
    remainder_.clear();
  }
  int sent = 0;
  for (; !remainder_.empty() && sent < kCharactersAtOnce && ringHasRoom(); ++sent) {
    // The stroke leaves the queue before anything is sent, so the callback below finds only the
    // strokes still to come.
    const Stroke stroke = std::move(remainder_.front());
    remainder_.pop_front();
    sendChord(stroke.chord);
    if (stroke.chord.empty()) {
      // A character beyond U+FFFF is two UTF-16 units, so U+1F600 makes four events: each
      // surrogate is pressed and released in turn.
      for (const char16_t unit : QChar::fromUcs4(stroke.character)) {
        sendUnicodeKey(unit, true);
        sendUnicodeKey(unit, false);
      }
    }
    afterStroke_();
  }
  if (!remainder_.empty()) timer_.start(kRetryInterval, [this] { feed(); });
  return sent;
}

QPoint RemoteMouse::lastPoint() const {
  return point_.value_or(QPoint(desktopSize_.width(), desktopSize_.height()) / 2);
}

void RemoteMouse::move(QPoint point) {
  if (!ringHasRoom()) return park(point, kRetryInterval);
  // The point is stored first because send() reads it back. A parked move is now out of date and
  // is cancelled.
  place(point);
  parkedMove_.stop();
  lastMove_ = Clock::now();
  send(kMouseMove);
}

void RemoteMouse::sendMouseMoveDelayedTillRefresh(QPoint point) {
  // With a move sent at 0 ms, a point at 40 ms is parked for 85 ms; one at 90 ms only replaces it,
  // and the timer sends that latest point.
  const Duration wait = lastMove_ + kMoveInterval - Clock::now();
  if (wait > Duration::zero()) return park(point, wait);
  move(point);
}

void RemoteMouse::press(MouseButton button, QPoint point) {
  if (held_.contains(button)) return;
  // This has to come before place(): it sends the stored point, which place() overwrites.
  flushParkedMove();
  place(point);
  held_[button] = buttonBit(button);
  send(held_[button] | kMousePressed);
}

void RemoteMouse::release(MouseButton button, QPoint point) {
  // The release reuses the bit stored by press(), so changing the swap setting while a button is
  // down still lets go of the right one.
  const auto held = held_.extract(button);
  if (!held) return;
  flushParkedMove();
  place(point);
  send(held.mapped());
}

void RemoteMouse::click(MouseButton button, QPoint point) {
  press(button, point);
  release(button, point);
}

void RemoteMouse::wheel(bool down) {
  flushParkedMove();
  checkRDPSendInput(kInputWheel, 0, down ? kWheelDown : kWheelUp);
}

void RemoteMouse::releaseAll() {
  while (!held_.empty()) release(held_.begin()->first, lastPoint());
}

void RemoteMouse::place(QPoint point) {
  // The clamp needs a desktop of at least 1 by 1, which the initial size meets. On a width of 1920
  // the largest x is 1919.
  point_ = QPoint(std::clamp(point.x(), 0, desktopSize_.width() - 1),
                  std::clamp(point.y(), 0, desktopSize_.height() - 1));
}

void RemoteMouse::park(QPoint point, Duration delay) {
  place(point);
  // A running timer is left alone. Restarting it for each point would put the move off for as long
  // as the finger keeps moving.
  if (parkedMove_.isActive()) return;
  // Rounded up, since move() does not check the interval again and a timer that fired early would
  // exceed the rate.
  parkedMove_.start(std::chrono::ceil<std::chrono::milliseconds>(delay),
                    [this] { move(lastPoint()); });
}

void RemoteMouse::flushParkedMove() {
  if (!parkedMove_.isActive()) return;
  parkedMove_.stop();
  send(kMouseMove);
}

void RemoteMouse::send(uint16_t flags) {
  checkRDPSendInput(kInputMouse, flags, lastPoint().x(), lastPoint().y());
}

}  // namespace zerb
