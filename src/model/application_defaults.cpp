/*
 * Settings carry the end of one run over to the next launch. storeTerminationState leaves the open
 * view and the time; takeUpLastSession reads both and, if they show a recent session, copies the
 * last host, user, password and port into the current host's globals. The defaults and the version
 * check only prepare settings.
 */
#include "model/application_defaults.h"

#include "agent/agent_state.h"
#include "base/clock.h"
#include "model/connection_store.h"
#include "model/current_host.h"
#include "model/device_queries.h"
#include "model/settings_access.h"
#include "platform/defaults.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;

constexpr std::pair<const char*, const char*> kDefaults[] = {
    {setting::kSoundEffects, "YES"},         {setting::kKeyboardDetection, "YES"},
    {setting::kCharacterReplacement, "YES"}, {setting::kAutoLogin, "NO"},
    {setting::kWallpaperOff, "YES"},         {setting::kWindowDragOff, "YES"},
    {setting::kMenuAnimationOff, "YES"},     {setting::kThemesOff, "YES"},
    {setting::kHighQualityFonts, "NO"},      {setting::kFullScreen, "YES"},
    {setting::kSoundQuality, "0"},           {setting::kShowInfoPage, "YES"},
    {setting::kTransmitStats, "NO"},         {setting::kStatsRequestSeen, "NO"},
};

constexpr double kResumeWithinSeconds = 120;

// The termination time is stored in seconds since the start of 2001.
double secondsSinceReferenceDate() {
  using namespace std::chrono;
  constexpr sys_days kReferenceDate = 2001y / January / 1;
  return duration<double>(Clock::wallNow() - kReferenceDate).count();
}

bool endedInSessionJustNow() {
  const auto terminated = getSettingsItem(setting::kTerminateTime);
  // A stored view of 0 or 1 does not count as a session. With an end at 1000 s, a launch at 1119 s
  // resumes and one at 1120 s does not.
  return getSettingsInt(setting::kLoginWithBrowser) > 1 && terminated &&
         secondsSinceReferenceDate() - terminated->toDouble() < kResumeWithinSeconds;
}

}  // namespace

void initializeDefaults() {
  for (const auto& [key, value] : kDefaults) {
    // checkForLaunchAfterDelete takes a missing kSoundEffects for a new installation, so it has to
    // run before this fills the key in.
    if (!getSettingsItem(key)) setSettingsItem(value, key, false);
  }
}

void checkVersion() {
  const QString version = getApplicationVersionNumber();
  // An absent version equals no string, so a first launch arms the page too.
  if (getSettingsItem(setting::kVersion) == version) return;
  setSettingsBool(true, setting::kShowInfoPage);
  setSettingsItem(version, setting::kVersion, false);
}

void takeUpLastSession() {
  if (!getSettingsBool(setting::kAutoLogin) || !endedInSessionJustNow()) return;
  const auto host = getSettingsItem(setting::kLastHost);
  const auto user = getSettingsItem(setting::kLastUser);
  const auto password = host && user ? getSessionPassword(*host, *user) : std::nullopt;
  // Nothing has been assigned yet, so a missing host, user or password leaves the current host as
  // it was. A stored empty password still counts as one.
  if (!password) return;
  gHostAddress = *host;
  gHostUsername = *user;
  gHostPassword = *password;
  const bool hasPort = getSettingsItem(setting::kLastPort).has_value();
  gHostPortNumber = hasPort ? getSettingsInt(setting::kLastPort) : kDefaultRdpPort;
  isGHostVMWareViewStyle = getSettingsBool(setting::kLastWasBroker);
}

void storeTerminationState(int agentView, const QString& searchBarText) {
  if (agentView == kBrowserApplication) agentView = kDesktopApplication;
  namespace defaults = platform::defaults;
  defaults::set(setting::kLoginWithBrowser, QString::number(agentView));
  defaults::set(setting::kErrorLog, QString(""));
  // Fixed notation matters: the default format keeps six significant digits and would turn
  // 700000123.5 into 7e+08, too coarse for a limit of 120 seconds.
  defaults::set(setting::kTerminateTime, QString::number(secondsSinceReferenceDate(), 'f', 6));
  defaults::set(setting::kBrowserSearchBar, searchBarText);
}

}  // namespace zerb
