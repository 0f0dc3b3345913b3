// The session's two toolbars: the one at the bottom of the screen, and the one that takes its
// place above the keyboard. They show state and report presses; SessionChrome places them.
#pragma once

#include <QObject>
#include <map>

#include "screens/session/modifier_keys.h"
#include "screens/session/session_state.h"
#include "ui/bars.h"

namespace zerb {

class SessionToolbars : public QObject {
  Q_OBJECT

 public:
  enum class Command {
    Menu,
    Keyboard,
    Pointer,
    Zoom,
    HideToolbars,
    Escape,
    Copy,
    Paste,
    FunctionKeys,
    Combinations,
    Arrows,
    Done,
  };

  // The bars become children of `screen`.
  explicit SessionToolbars(QWidget* screen);

  ui::Toolbar* toolBarDesk() const { return toolBarDesk_; }
  ui::Toolbar* toolBarKeybd() const { return toolBarKeybd_; }
  ui::BarButtonItem* gearButton() const { return gearButton_; }
  ModifierKeys& modifierKeys() { return modifierKeys_; }

  // Sets gRightClickMode and marks its button.
  void setClickMode(ClickMode mode);
  // Asking for the mode that holds ends it.
  void toggleClickMode(ClickMode mode);
  void removeClickMode() { setClickMode(ClickMode::Normal); }

  void showPointerState(bool visible);
  void showKeyboardState(KeyboardState state);

 signals:
  void commandChosen(zerb::SessionToolbars::Command command);

 private:
  ui::BarButtonItem* makeItem(const char* image, const char* titleKey, Command command);
  ui::BarButtonItem* makeKey(const QString& title, Command command);
  ui::BarButtonItem* makeModeItem(const char* image, const char* titleKey, ClickMode mode);
  void fillBottomToolbar();
  void fillKeyboardToolbar();

  ModifierKeys modifierKeys_;
  ui::Toolbar* toolBarDesk_;
  ui::Toolbar* toolBarKeybd_;
  ui::BarButtonItem* gearButton_ = nullptr;
  ui::BarButtonItem* pointerButton_ = nullptr;
  std::map<ClickMode, ui::BarButtonItem*> modeButtons_;
  std::map<KeyboardState, ui::BarButtonItem*> panelButtons_;
};

}  // namespace zerb
