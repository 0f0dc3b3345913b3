#include "model/connection_login_info.h"

#include "model/user_connection_entry.h"
#include "platform/strings.h"
#include "rdp/client_info.h"

namespace zerb {

ConnectionLoginInfo ConnectionLoginInfo::fromEntry(const UserConnectionEntry& entry,
                                                   const QString& password) {
  using namespace entry_key;
  return {
      .host = entry[kHost],
      .username = entry[kUsername],
      .password = password,
      .port = entry[kPort].isEmpty() ? kDefaultRdpPort : entry.integer(kPort),
      .resolution = entry.resolution(),
      .keyboardLanguage = entry[kKeyboardLanguage],
      .isVnc = entry.kind() == ConnectionKind::Vnc,
      .isMac = entry[kOperatingSystem] == "Mac",
      .isAuto = entry.flag(kIsAuto),
      .peer = entry[kBuddyUri],
      .trustName = entry.isDiscovered() ? entry[kNickname] + ':' + entry[kRdpPort] : QString(),
      .domain = entry[kDomain],
      .gateway = entry[kGateway],
      .nla = entry.flag(kNlaMode),
      .consoleMode = entry.flag(kConsoleMode),
  };
}

QString objectionToStart(const ConnectionLoginInfo& info) {
  // A name of blanks alone would be looked up as it is.
  if (info.host.trimmed().isEmpty()) return localized("NO_HOST_NAME_FOUND_ERROR");
  if (info.host.contains(':')) return localized("Error_MSG_Column_Found_In_URL");
  if (!isValidPort(info.port)) return localized("INVALID_PORT");

  // No name that can be looked up is longer; the texts after it are those of the RDP logon.
  constexpr qsizetype kMaxText = rdpcore::kMaxClientInfoText;
  const std::pair<const char*, const QString*> texts[] = {
      {"CONNECTION_TEXT_ADDRESS", &info.host},
      {"CONNECTION_TEXT_USER_NAME", &info.username},
      {"CONNECTION_TEXT_PASSWORD", &info.password},
      {"CONNECTION_TEXT_DOMAIN", &info.domain},
      {"CONNECTION_TEXT_PROGRAM", &info.shell},
      {"CONNECTION_TEXT_FOLDER", &info.workingDirectory},
  };
  for (const auto& [name, text] : texts) {
    // A VNC server takes only the first few characters of the password, and none of the others.
    const bool isSent = text == &info.host || !info.isVnc;
    if (!isSent || text->size() <= kMaxText) continue;
    return localized("CONNECTION_TEXT_TOO_LONG", {localized(name), QString::number(kMaxText)});
  }
  return {};
}

}  // namespace zerb
