#include "screens/session/modifier_keys.h"

#include "model/current_host.h"
#include "screens/session/input_funnel.h"
#include "screens/session/session_state.h"

namespace zerb {
namespace {

using Style = ui::BarButtonItem::Style;

constexpr int kLatchOrder[] = {kLatchedAlt, kLatchedCtrl, kLatchedWinOrCmd};

ScanCode keyOf(int bit) {
  if (bit == kLatchedCtrl) return kScanControl;
  if (bit == kLatchedAlt) return isGHostVnc && isGHostMac ? kScanOption : kScanAlt;
  return isGHostMac ? kScanAlt : kScanWindows;
}

}  // namespace

KeyChord latchedModifierKeys() {
  KeyChord keys;
  for (const int bit : kLatchOrder) {
    if (ctrlAltFnKeyFlag & bit) keys.push_back(keyOf(bit));
  }
  return keys;
}

ModifierKeys::ModifierKeys()
    : ctrl_(makeItem("Ctrl", kLatchedCtrl)),
      alt_(makeItem("Alt", kLatchedAlt)),
      winOrCmd_(makeItem({}, kLatchedWinOrCmd)) {
  adjustWinOrMacKeys();
}

ui::BarButtonItem* ModifierKeys::makeItem(const QString& title, int bit) {
  auto* item = new ui::BarButtonItem(title, this,
                                     [this, bit] { setLatched(bit, !(ctrlAltFnKeyFlag & bit)); });
  item->setStyle(Style::Bordered);
  return item;
}

void ModifierKeys::clear() {
  for (const int bit : kLatchOrder) {
    if (ctrlAltFnKeyFlag & bit) setLatched(bit, false);
  }
}

void ModifierKeys::adjustWinOrMacKeys() {
  winOrCmd_->setTitle(isGHostMac ? "Cmd" : "Win");
  winOrCmd_->setImage(ui::Image::named(isGHostMac ? "cmdk.png" : "wink.png"));
}

void ModifierKeys::setLatched(int bit, bool latched) {
  sendKey(keyOf(bit), latched);
  ctrlAltFnKeyFlag = latched ? ctrlAltFnKeyFlag | bit : ctrlAltFnKeyFlag & ~bit;
  ui::BarButtonItem* item = bit == kLatchedCtrl ? ctrl_ : bit == kLatchedAlt ? alt_ : winOrCmd_;
  item->setStyle(latched ? Style::Done : Style::Bordered);
}

}  // namespace zerb
