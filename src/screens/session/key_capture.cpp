#include "screens/session/key_capture.h"

#include <linux/input-event-codes.h>

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>

#include "model/current_host.h"
#include "model/settings_access.h"
#include "screens/session/session_state.h"

namespace zerb {
namespace {

// The window system numbers keys from the kernel's codes plus this.
constexpr quint32 kNativeCodeOffset = 8;
// Its modifier bits, which give the state just before the key of an event.
constexpr quint32 kNativeCapsLock = 0x02;
constexpr quint32 kNativeNumLock = 0x10;
constexpr int kContextLength = 64;

constexpr ScanCode extended(ScanCode code) {
  return kKeyExtended | code;
}

// Up to F12 the kernel's codes are the scan codes of set 1. These are the keys beyond that.
constexpr std::pair<quint32, ScanCode> kKernelKeys[] = {
    {KEY_RO, 115},
    {KEY_HENKAN, 121},
    {KEY_KATAKANAHIRAGANA, 112},
    {KEY_MUHENKAN, 123},
    {KEY_KPENTER, extended(28)},
    {KEY_RIGHTCTRL, extended(29)},
    {KEY_KPSLASH, extended(53)},
    {KEY_SYSRQ, extended(55)},
    {KEY_RIGHTALT, extended(56)},
    {KEY_HOME, extended(71)},
    {KEY_UP, extended(72)},
    {KEY_PAGEUP, extended(73)},
    {KEY_LEFT, extended(75)},
    {KEY_RIGHT, extended(77)},
    {KEY_END, extended(79)},
    {KEY_DOWN, extended(80)},
    {KEY_PAGEDOWN, extended(81)},
    {KEY_INSERT, extended(82)},
    {KEY_DELETE, extended(83)},
    {KEY_LEFTMETA, extended(91)},
    {KEY_RIGHTMETA, extended(92)},
    {KEY_COMPOSE, extended(93)},
};

// The keys that an on-screen keyboard sends by name.
constexpr std::pair<quint32, ScanCode> kNamedKeys[] = {
    {Qt::Key_Return, kScanReturn}, {Qt::Key_Enter, kScanReturn},
    {Qt::Key_Tab, kScanTab},       {Qt::Key_Backspace, kScanBackspace},
    {Qt::Key_Escape, kScanEscape}, {Qt::Key_Delete, extended(83)},
    {Qt::Key_Left, extended(75)},  {Qt::Key_Right, extended(77)},
    {Qt::Key_Up, extended(72)},    {Qt::Key_Down, extended(80)},
};

// The dead keys whose letters are in Latin-1.
struct Accent {
  int key;
  char16_t combining;
  char16_t alone;
};

constexpr Accent kAccents[] = {
    {Qt::Key_Dead_Grave, 0x0300, u'`'},      {Qt::Key_Dead_Acute, 0x0301, u'\''},
    {Qt::Key_Dead_Circumflex, 0x0302, u'^'}, {Qt::Key_Dead_Tilde, 0x0303, u'~'},
    {Qt::Key_Dead_Diaeresis, 0x0308, u'"'},  {Qt::Key_Dead_Abovering, 0x030A, u'°'},
    {Qt::Key_Dead_Cedilla, 0x0327, u'¸'},
};

// What `character` becomes after a dead key. A space gives the accent itself.
char16_t accented(int deadKey, char16_t character) {
  const auto accent = std::ranges::find(kAccents, deadKey, &Accent::key);
  if (accent == std::end(kAccents)) return character;
  if (character == u' ') return accent->alone;
  const QString composed = (QChar(character) + QString(QChar(accent->combining)))
                               .normalized(QString::NormalizationForm_C);
  const bool isLatin1 = composed.size() == 1 && composed.front().unicode() <= 0xFF;
  return isLatin1 ? composed.front().unicode() : character;
}

uint16_t locksBefore(const QKeyEvent& event) {
  return (event.nativeModifiers() & kNativeCapsLock ? kLockCaps : 0) |
         (event.nativeModifiers() & kNativeNumLock ? kLockNum : 0);
}

// 0 for a key that the table does not hold.
ScanCode lookUp(std::span<const std::pair<quint32, ScanCode>> table, quint32 key) {
  const auto row = std::ranges::find(table, key, &std::pair<quint32, ScanCode>::first);
  return row == table.end() ? 0 : row->second;
}

ScanCode scanCodeOf(const QKeyEvent& event) {
  const quint32 code = event.nativeScanCode() - kNativeCodeOffset;
  return code <= KEY_F12 ? code : lookUp(kKernelKeys, code);
}

bool isModifier(int key) {
  return (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) || key == Qt::Key_AltGr ||
         key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// The character that a key stands for in the local layout, if a VNC server can be sent it; else 0.
char16_t latin1CharacterOf(const QKeyEvent& event) {
  QChar character = event.text().size() == 1 ? event.text().front() : QChar();
  // With Ctrl held the text is a control character, but the key still names the letter.
  if (!character.isPrint() && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
    character = QChar(event.key());
    if (!(event.modifiers() & Qt::ShiftModifier)) character = character.toLower();
  }
  return character.isPrint() && character.unicode() <= 0xFF ? character.unicode() : 0;
}

bool replacesCharacters() {
  return ConnectionManagerHelper::getSettingsBool(setting::kCharacterReplacement);
}

}  // namespace

void KeyCapture::HeldKey::send(bool pressed) const {
  if (character != 0) return sendUnicodeKey(character, pressed);
  if (key != 0) sendKey(key, pressed, flags);
}

KeyCapture::KeyCapture(Typist& typist, QWidget* parent) : QWidget(parent), typist_(typist) {
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(0, 0, 1, 1);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KeyCapture::setSystemKeyboardWanted(bool wanted) {
  context_.clear();
  setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhMultiLine |
                      (replacesCharacters() ? Qt::ImhNone : Qt::ImhNoPredictiveText));
  setAttribute(Qt::WA_InputMethodEnabled, wanted);
  if (hasFocus()) QGuiApplication::inputMethod()->setVisible(wanted);
}

void KeyCapture::releaseCapsLock() {
  synchronizeLocks(remoteLocks_.value_or(0) & ~kLockCaps);
}

// Waits for a moment at which nothing is held, since the server would let go of it.
void KeyCapture::synchronizeLocks(uint16_t locks) {
  if (isGHostVnc || locks == remoteLocks_ || !held_.empty() || ctrlAltFnKeyFlag != 0) return;
  remoteLocks_ = locks;
  checkRDPSendInput(kInputSynchronize, 0, locks);
}

void KeyCapture::releaseAllKeys() {
  deadKey_ = 0;
  for (const auto& held : std::exchange(held_, {})) held.second.send(false);
}

bool KeyCapture::event(QEvent* event) {
  switch (event->type()) {
    // Tab, Escape and every shortcut belong to the remote computer.
    case QEvent::ShortcutOverride: break;
    case QEvent::KeyPress: keyPressed(static_cast<QKeyEvent&>(*event)); break;
    case QEvent::KeyRelease: keyReleased(static_cast<QKeyEvent&>(*event)); break;
    case QEvent::FocusOut: releaseAllKeys(); break;
    case QEvent::KeyboardLayoutChange: localKeyboard_.changed(); break;
    default: return QWidget::event(event);
  }
  event->accept();
  return true;
}

void KeyCapture::keyPressed(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Home && event.modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
    emit leaveRequested();
    return;
  }
  forgetContext();
  localKeyboard_.update();
  if (event.nativeScanCode() <= kNativeCodeOffset) return typeSoftKey(event);

  HeldKey key{.key = scanCodeOf(event)};
  if (isGHostVnc) {
    if (!chooseCharacter(event, key)) return;
  } else {
    // The locks may have been set before the session began, or in another window.
    synchronizeLocks(locksBefore(event));
    if (event.key() == Qt::Key_CapsLock || event.key() == Qt::Key_NumLock) remoteLocks_.reset();
  }
  const auto [held, added] = held_.try_emplace(event.nativeScanCode(), key);
  // The VNC client counts the Shifts held, and a modifier repeating is no second one.
  if (!added && isGHostVnc && isModifier(event.key())) return;
  held->second.send(true);
}

// A VNC server takes characters, not key positions, so the local layout decides. The keys that only
// choose the character stay here, and for those the result is false.
bool KeyCapture::chooseCharacter(const QKeyEvent& event, HeldKey& key) {
  if (event.key() == Qt::Key_AltGr) return false;
  if (event.key() >= Qt::Key_Dead_Grave && event.key() <= Qt::Key_Dead_Horn) {
    deadKey_ = event.key();
    return false;
  }
  key.character = latin1CharacterOf(event);
  if (!isModifier(event.key())) key.character = accented(std::exchange(deadKey_, 0), key.character);
  // The client keeps the left Shift to itself, and Shift+Tab would arrive as Tab.
  if (key.key == kScanShift) key.key = kScanRightShift;
  // A key with no Latin-1 character goes as its US keysym, and the desktop, which has the same
  // layout, types the user's character from it only with the modifiers as held.
  key.flags = kKeyAsHeld;
  return true;
}

void KeyCapture::keyReleased(const QKeyEvent& event) {
  if (event.isAutoRepeat()) return;
  const auto held = held_.extract(event.nativeScanCode());
  if (!held) return;
  held.mapped().send(false);
  if (!isModifier(event.key())) emit keyFinished();
}

void KeyCapture::typeSoftKey(const QKeyEvent& event) {
  if (const ScanCode key = lookUp(kNamedKeys, event.key())) return typist_.typeChord({key});
  typist_.typeKeys(event.text());
}

void KeyCapture::forgetContext() {
  if (context_.isEmpty()) return;
  context_.clear();
  QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void KeyCapture::inputMethodEvent(QInputMethodEvent* event) {
  // A correction replaces text before the cursor: take that back on the remote computer first.
  const int before = std::clamp(-event->replacementStart(), 0, kContextLength);
  const int replaced = std::min(event->replacementLength(), before);
  const QString kept = replaced > 0 ? context_.right(before - replaced) : QString();
  const int erased = replaced + kept.size();
  const QString typed = event->commitString() + kept;
  typist_.typeKeys(QString(erased, u'\b') + typed);

  context_.chop(erased);
  if (replacesCharacters()) context_ = (context_ + typed).right(kContextLength);
  QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

QVariant KeyCapture::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImSurroundingText: return context_;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: return int(context_.size());
    default: return QWidget::inputMethodQuery(query);
  }
}

}  // namespace zerb
