// What the settings screen holds: its sections and rows, for a phone and for a tablet.
#pragma once

#include <vector>

namespace zerb {

struct SettingsItem {
  // An inverted switch is on while its stored value is off.
  enum class Kind { Switch, InvertedSwitch, SoundQuality, SignIn, EraseAll, Passcode };

  Kind kind;
  const char* labelKey;
  const char* settingKey = nullptr;  // of a switch
};

struct SettingsSection {
  const char* titleKey;
  const char* footerKey;
  std::vector<SettingsItem> items;
  const char* icon = nullptr;  // in the tablet's list of sections
};

// The sections for this kind of device, in order. The first is the chat account's.
const std::vector<SettingsSection>& settingsSections();

}  // namespace zerb
