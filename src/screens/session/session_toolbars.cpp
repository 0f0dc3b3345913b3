/*
 * Builds the two toolbars and keeps their buttons in step with the session's state. Most presses
 * leave as commandChosen, for a listener to act on; the click-mode buttons are handled here and
 * change gRightClickMode directly. Buttons whose look changes later are kept in members or in maps
 * keyed by the state they stand for, so marking one is a walk over the map that clears the others.
 */
#include "screens/session/session_toolbars.h"

#include "platform/device.h"
#include "platform/strings.h"

namespace zerb {
namespace {

using ui::BarButtonItem;

void markActive(BarButtonItem* item, bool active) {
  // The Done style serves as the highlight for a button whose state holds.
  item->setStyle(active ? BarButtonItem::Style::Done : BarButtonItem::Style::Plain);
}

}  // namespace

SessionToolbars::SessionToolbars(QWidget* screen)
    : toolBarDesk_(new ui::Toolbar(screen)), toolBarKeybd_(new ui::Toolbar(screen)) {
  toolBarKeybd_->setBarStyle(ui::Bar::Style::BlackTranslucent);
  fillBottomToolbar();
  fillKeyboardToolbar();
}

void SessionToolbars::fillBottomToolbar() {
  gearButton_ = makeItem("gear.png", "SESSION_MENU", Command::Menu);
  pointerButton_ = makeItem("pointer.png", "SESSION_POINTER", Command::Pointer);
  // Called anew for each gap, so that each place in the bar has its own spacer; the width is 20 on
  // a tablet and 0 elsewhere.
  const auto gap = [this] {
    return BarButtonItem::fixedSpace(platform::isTablet() ? 20 : 0, this);
  };
  toolBarDesk_->setItems({
      gearButton_,
      BarButtonItem::flexibleSpace(this),
      makeItem("keyboard.png", "SESSION_KEYBOARD", Command::Keyboard),
      gap(),
      pointerButton_,
      gap(),
      makeModeItem("right_click.png", "SESSION_RIGHT_CLICK", ClickMode::RightClickOnce),
      gap(),
      makeModeItem("hover.png", "SESSION_HOVER", ClickMode::Hover),
      gap(),
      makeItem("zoom.png", "SESSION_ZOOM", Command::Zoom),
      BarButtonItem::flexibleSpace(this),
      makeItem("hide_toolbar.png", "SESSION_HIDE_TOOLBAR", Command::HideToolbars),
  });
}

void SessionToolbars::fillKeyboardToolbar() {
  // All three are made on every device, though the arrows button joins the bar only on a tablet.
  // showKeyboardState() can then mark them without asking which device it is on.
  panelButtons_ = {
      {KeyboardState::FunctionKeys,
       makeItem("function_keys.png", "SESSION_FUNCTION_KEYS", Command::FunctionKeys)},
      {KeyboardState::Combinations,
       makeItem("key_combinations.png", "SESSION_KEY_COMBINATIONS", Command::Combinations)},
      {KeyboardState::Arrows, makeItem("arrow_keys.png", "SESSION_ARROW_KEYS", Command::Arrows)},
  };
  // The modifier keys come first, from the object that also adjusts them in showKeyboardState().
  ui::BarButtonItems items = modifierKeys_.items();
  items << makeKey("Esc", Command::Escape) << BarButtonItem::flexibleSpace(this)
        << makeItem("copy.png", "SESSION_COPY", Command::Copy)
        << makeItem("paste.png", "SESSION_PASTE", Command::Paste)
        << BarButtonItem::flexibleSpace(this) << panelButtons_[KeyboardState::FunctionKeys]
        << panelButtons_[KeyboardState::Combinations];
  if (platform::isTablet()) {
    items << panelButtons_[KeyboardState::Arrows]
          << makeItem("keyboard.png", "SESSION_KEYBOARD", Command::Keyboard);
  }
  items << BarButtonItem::flexibleSpace(this) << makeItem("zoom.png", "SESSION_ZOOM", Command::Zoom)
        << makeItem("keyboard_done.png", "DONE", Command::Done);
  toolBarKeybd_->setItems(items);
}

BarButtonItem* SessionToolbars::makeItem(const char* image, const char* titleKey, Command command) {
  return new BarButtonItem(ui::Image::named(image), localized(titleKey), this,
                           [this, command] { emit commandChosen(command); });
}

BarButtonItem* SessionToolbars::makeKey(const QString& title, Command command) {
  auto* item = new BarButtonItem(title, this, [this, command] { emit commandChosen(command); });
  item->setStyle(BarButtonItem::Style::Bordered);
  return item;
}

BarButtonItem* SessionToolbars::makeModeItem(const char* image, const char* titleKey,
                                             ClickMode mode) {
  // Registers the button under its mode as well as returning it; setClickMode() marks only buttons
  // found in this map.
  return modeButtons_[mode] = new BarButtonItem(ui::Image::named(image), localized(titleKey), this,
                                                [this, mode] { toggleClickMode(mode); });
}

void SessionToolbars::setClickMode(ClickMode mode) {
  // The global changes before the buttons are marked. RightClickOnce highlights the right-click
  // button and clears hover; Normal has no button, so it clears both.
  gRightClickMode = mode;
  for (const auto& button : modeButtons_) markActive(button.second, button.first == mode);
}

void SessionToolbars::toggleClickMode(ClickMode mode) {
  // From Normal, a press on hover gives Hover and a second press gives Normal. A press on
  // right-click while Hover holds switches straight to RightClickOnce.
  setClickMode(gRightClickMode == mode ? ClickMode::Normal : mode);
}

void SessionToolbars::showPointerState(bool visible) {
  markActive(pointerButton_, visible);
}

void SessionToolbars::showKeyboardState(KeyboardState state) {
  modifierKeys_.adjustWinOrMacKeys();
  // None and System have no entry in the map, so they leave all the panel buttons unmarked.
  for (const auto& button : panelButtons_) markActive(button.second, button.first == state);
}

}  // namespace zerb
