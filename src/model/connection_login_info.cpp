#include "model/connection_login_info.h"

#include "model/user_connection_entry.h"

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

}  // namespace zerb
