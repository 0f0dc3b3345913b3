// Prepares a profile for the peer-to-peer path, with the account that XmppServer has by default.
#pragma once

#include "model/connection_store.h"
#include "platform/services.h"
#include "support/qt/test_profile.h"

namespace zerb::test {

inline constexpr char kChatAccount[] = "u@example.test";
inline constexpr char kChatPassword[] = "secret";

inline void useChatServer(TestProfile& profile, uint16_t port) {
  profile.setService(platform::service::kChatHost, "127.0.0.1");
  profile.setService(platform::service::kChatPort, QString::number(port));
}

// As an earlier sign-in would have left it.
inline void storeChatAccount() {
  const QVariantMap credentials{{"username", kChatAccount}, {"password", kChatPassword}};
  ConnectionManagerHelper::saveUserDataToDatastore(QVariantList{credentials},
                                                   store_key::kChatCredentials);
}

}  // namespace zerb::test
