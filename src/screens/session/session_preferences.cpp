/*
 * Moves settings into the globals that a session reads, and writes the current host back.
 * loadSessionPreferences() overwrites those globals on each call, taking the sound level from
 * soundLevel().
 */
#include "screens/session/session_preferences.h"

#include "desktop/connect_settings.h"
#include "model/connection_store.h"
#include "model/current_host.h"
#include "model/settings_access.h"
#include "screens/session/session_state.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;

// A connection's own choice comes before the setting.
int soundLevel() {
  // With kKeepPreference the stored quality is used as it is; kAudioOnDevice gives kSoundAutomatic
  // whatever is stored, and a value not listed turns sound off.
  switch (TestConnect.audioMode) {
    case kKeepPreference: return getSettingsInt(setting::kSoundQuality);
    case kAudioOnDevice: return kSoundAutomatic;
    case kAudioAtServer: return kSoundAtServer;
    default: return kSoundOff;
  }
}

}  // namespace

void loadSessionPreferences() {
  gSoundQualityPref = soundLevel();
  // Mind the sense of these flags: the first four are true when the effect is off, gPerfHQFonts
  // when the fonts are on.
  gPerfWallPaper = getSettingsBool(setting::kWallpaperOff);
  gPerfWinDrag = getSettingsBool(setting::kWindowDragOff);
  gPerfMenuAnim = getSettingsBool(setting::kMenuAnimationOff);
  gPerfThemeEnb = getSettingsBool(setting::kThemesOff);
  gPerfHQFonts = getSettingsBool(setting::kHighQualityFonts);
  gTapSoundEnabled = getSettingsBool(setting::kSoundEffects);
}

void rememberLastHost() {
  setSettingsItem(gHostAddress, setting::kLastHost, false);
  setSettingsItem(gHostUsername, setting::kLastUser, false);
  setSettingsItem(QString::number(gHostPortNumber), setting::kLastPort, false);
  setSettingsBool(isGHostVMWareViewStyle, setting::kLastWasBroker);
  saveSessionPassword(gHostAddress, gHostUsername, gHostPassword);
}

}  // namespace zerb
