// The invisible widget that holds the keyboard focus for a session. A hardware keyboard's keys go
// out as they are pressed and released; what an on-screen keyboard enters is typed as text.
#pragma once

#include <QWidget>
#include <map>

#include "platform/keyboard_table.h"
#include "screens/session/input_funnel.h"

namespace zerb {

class KeyCapture : public QWidget {
  Q_OBJECT

 public:
  KeyCapture(Typist& typist, QWidget* parent);

  // Raises or lowers the on-screen keyboard, where the device has one.
  void setSystemKeyboardWanted(bool wanted);
  void releaseAllKeys();
  // Turns the remote Caps Lock off, so that text keeps its case. The next hardware key restores it.
  void releaseCapsLock();

 signals:
  // A hardware key other than a modifier was released.
  void keyFinished();
  // Ctrl+Alt+Home: the user wants the keyboard for the screen's own controls.
  void leaveRequested();

 protected:
  bool event(QEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  // How a held key was sent: by its scan code or as a character.
  struct HeldKey {
    ScanCode key = 0;
    char16_t character = 0;
    uint16_t flags = 0;  // of the key's events when it goes by its scan code

    void send(bool pressed) const;
  };

  void keyPressed(const QKeyEvent& event);
  bool chooseCharacter(const QKeyEvent& event, HeldKey& key);
  void synchronizeLocks(uint16_t locks);
  void keyReleased(const QKeyEvent& event);
  void typeSoftKey(const QKeyEvent& event);
  void forgetContext();

  Typist& typist_;
  // Read at the start of each session, since the desktop is taken to have the keyboard's layout.
  platform::LocalKeyboard localKeyboard_;
  std::map<quint32, HeldKey> held_;  // by native scan code
  QString context_;                  // the text just typed, which the keyboard may still correct
  std::optional<uint16_t> remoteLocks_ = 0;  // unknown once a lock key has been passed on
  int deadKey_ = 0;                          // waiting for its letter
};

}  // namespace zerb
