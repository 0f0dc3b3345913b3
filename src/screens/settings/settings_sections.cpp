#include "screens/settings/settings_sections.h"

#include "model/device_queries.h"
#include "model/setting_keys.h"

namespace zerb {
namespace {

using enum SettingsItem::Kind;

constexpr SettingsItem kSignIn{SignIn, "SETTINGS_ITEM_SETUP_GOOGLE_LOGIN"};
constexpr SettingsItem kTapSound{Switch, "SETTINGS_ITEM_SCREEN_TAP_SOUND", setting::kSoundEffects};
constexpr SettingsItem kFullScreen{Switch, "SETTINGS_ITEM_FULL_SCREEN", setting::kFullScreen};
constexpr SettingsItem kSwapMouse{Switch, "SETTINGS_ITEM_SWAP_MOUSE", setting::kSwapMouseButtons};
constexpr SettingsItem kKeyboard{Switch, "SETTINGS_ITEM_KEYBOARD_ACTIVATION",
                                 setting::kKeyboardDetection};
constexpr SettingsItem kReplacement{Switch, "SETTINGS_ITEM_CHARACTER_REPLACEMENT",
                                    setting::kCharacterReplacement};
constexpr SettingsItem kCertificates{Switch, "SETTINGS_ITEM_ACCEPT_ALL_CERTIFICATES",
                                     setting::kAcceptInvalidCertificate};
constexpr SettingsItem kStatistics{Switch, "SETTINGS_ITEM_ACCEPT_TRANSMIT_STATS",
                                   setting::kTransmitStats};
constexpr SettingsItem kEraseAll{EraseAll, "SETTINGS_ITEM_TEXT_ERASE_ROW"};
constexpr SettingsItem kPasscode{Passcode, "PASSCODE_SETTING_PAGE_TITLE"};

std::vector<SettingsItem> performanceItems() {
  return {
      {SoundQuality, "SETTINGS_ITEM_SOUND_STRING"},
      {InvertedSwitch, "SETTINGS_ITEM_PERFORMANCE_WALLPAPER_STRING", setting::kWallpaperOff},
      {InvertedSwitch, "SETTINGS_ITEM_PERFORMANCE_WIN_DRAG_STRING", setting::kWindowDragOff},
      {InvertedSwitch, "SETTINGS_ITEM_PERFORMANCE_MENU_ANIM_STRING", setting::kMenuAnimationOff},
      {InvertedSwitch, "SETTINGS_ITEM_PERFORMANCE_THEMES_STRING", setting::kThemesOff},
      {Switch, "SETTINGS_ITEM_PERFORMANCE_HQ_FONTS_STRING", setting::kHighQualityFonts},
  };
}

std::vector<SettingsSection> phoneSections() {
  return {
      {"TABLE_SECTION_TITLE_AUTO_DISCOVERY", "TABLE_SECTION_FOOTER_LABEL_GMAIL_LOGIN", {kSignIn}},
      {"TABLE_SECTION_TITLE_PERFORMANCE_TUNING", "TABLE_SECTION_FOOTER_LABEL_PERFORMANCE",
       performanceItems()},
      {"TABLE_SECTION_TITLE_APP_SETTINGS",
       "TABLE_SECTION_FOOTER_LABEL_AUTO_RECONNECT",
       {kTapSound, kFullScreen, kSwapMouse}},
      {"TABLE_SECTION_TITLE_KEYBOARD_AUTO_ACTIVATE",
       "TABLE_SECTION_FOOTER_LABEL_KEYBOARD_AUTO_ACTIVATE",
       {kKeyboard, kReplacement}},
      {"TABLE_SECTION_TITLE_CERTIFICATE_HANDLING",
       "TABLE_SECTION_FOOTER_LABEL_CERTIFICATES",
       {kCertificates}},
      {"TABLE_SECTION_TITLE_SECURITY",
       "TABLE_SECTION_FOOTER_LABEL_ERASE_ALL_CONNECTION",
       {kEraseAll, kPasscode}},
      {"TABLE_SECTION_TITLE_TRANSMIT_STATS",
       "TABLE_SECTION_FOOTER_LABEL_TRANSMIT_STATS",
       {kStatistics}},
  };
}

std::vector<SettingsSection> tabletSections() {
  return {
      {"TABLE_SECTION_TITLE_AUTO_DISCOVERY",
       "IPAD_TABLE_SECTION_FOOTER_LABEL_GMAIL_LOGIN",
       {kSignIn},
       "ipad_icon_auto_discovery.png"},
      {"TABLE_SECTION_TITLE_PERFORMANCE_TUNING", "IPAD_TABLE_SECTION_FOOTER_LABEL_PERFORMANCE",
       performanceItems(), "ipad_icon_rdpperformance.png"},
      {"TABLE_SECTION_TITLE_APP_SETTINGS",
       "IPAD_TABLE_SECTION_FOOTER_LABEL_AUTO_RECONNECT",
       {kTapSound, kFullScreen, kSwapMouse, kKeyboard, kReplacement, kStatistics},
       "ipad_icon_settings.png"},
      {"TABLE_SECTION_TITLE_SECURITY",
       "IPAD_TABLE_SECTION_FOOTER_LABEL_ERASE_ALL_CONNECTION",
       {kEraseAll, kCertificates, kPasscode},
       "ipad_icon_security.png"},
  };
}

}  // namespace

const std::vector<SettingsSection>& settingsSections() {
  static const std::vector<SettingsSection> phone = phoneSections();
  static const std::vector<SettingsSection> tablet = tabletSections();
  return ConnectionManagerHelper::isDeviceIPad() ? tablet : phone;
}

}  // namespace zerb
