// The keys of the user defaults. They are stored as they stand, misspellings included.
#pragma once

namespace zerb::setting {

// What the user chooses.
inline constexpr char kSoundEffects[] = "sound_effects_preference";
inline constexpr char kKeyboardDetection[] = "keyboard_detection_enabled_preference";
inline constexpr char kCharacterReplacement[] = "virtual_keyboard_character_replacement";
inline constexpr char kAutoLogin[] = "autologin_enabled_preference";
inline constexpr char kWallpaperOff[] = "performance_option_wallpaper";
inline constexpr char kWindowDragOff[] = "performance_option_window_drag";
inline constexpr char kMenuAnimationOff[] = "performance_option_menu_animation";
inline constexpr char kThemesOff[] = "performance_option_themes";
inline constexpr char kHighQualityFonts[] = "performance_option_high_quality_fonts";
inline constexpr char kFullScreen[] = "fullscreen_enabled_preference";
inline constexpr char kSoundQuality[] = "rdp_settings_sound_quality_level";
inline constexpr char kSwapMouseButtons[] = "swap_mouse_buttons_preference";
inline constexpr char kAcceptInvalidCertificate[] = "invalid_certificate_preference";
inline constexpr char kShowInfoPage[] = "show_info_page_at_launch";

// Usage statistics.
inline constexpr char kTransmitStats[] = "transmit_user_stats";
inline constexpr char kStatsRequestSeen[] = "REQUEST_FOR_STATS_SEEN_ONCE";
inline constexpr char kStatsDaySent[] = "app_stats_key_day_stats_sent";

// The passcode lock.
inline constexpr char kPasscodeEnabled[] = "passcode_lock_enabled";
inline constexpr char kPasscodeMinutes[] = "passcode_require_minute";
inline constexpr char kEnteredBackground[] = "last_date_enter_backgroud";

// The last session.
inline constexpr char kLastHost[] = "host_ip_address_preference";
inline constexpr char kLastUser[] = "host_login_name_preference";
inline constexpr char kLastPort[] = "host_login_port_preference";
inline constexpr char kLastWasBroker[] = "isGHostVMWareViewStyle_preference";
inline constexpr char kLoginWithBrowser[] = "loginWithBrowser";

// The last run.
inline constexpr char kVersion[] = "version_number_preference";
inline constexpr char kTerminateTime[] = "terminateTime";
inline constexpr char kErrorLog[] = "gRDP_Err_String";
inline constexpr char kBrowserSearchBar[] = "browserSearchbar";

// Written by older versions only.
inline constexpr char kLegacyPassword[] = "host_login_password_preference";

}  // namespace zerb::setting
