// The latching Ctrl, Alt and Win/Cmd keys of the keyboard toolbar. A latched key is held on the
// remote computer until the next key has been typed, or until it is tapped again.
#pragma once

#include "desktop/keyboard_layouts.h"
#include "ui/bar_items.h"

namespace zerb {

// The keys that are latched: Alt, Ctrl and Win/Cmd, in this order.
KeyChord latchedModifierKeys();

class ModifierKeys : public QObject {
 public:
  ModifierKeys();

  // Ctrl, Alt and Win/Cmd.
  ui::BarButtonItems items() const { return {ctrl_, alt_, winOrCmd_}; }
  // Releases whatever is latched.
  void clear();
  // Labels the third key for the current host.
  void adjustWinOrMacKeys();

 private:
  ui::BarButtonItem* makeItem(const QString& title, int bit);
  void setLatched(int bit, bool latched);

  ui::BarButtonItem* ctrl_;
  ui::BarButtonItem* alt_;
  ui::BarButtonItem* winOrCmd_;
};

}  // namespace zerb
