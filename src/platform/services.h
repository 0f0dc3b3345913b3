// The addresses of outside services, from services.conf in the profile's config folder: lines of
// "name = value", and comments that begin with #. All are empty by default, and an empty address
// means that nothing is sent or asked. Any thread may read them.
#pragma once

#include <QString>
#include <QUrl>

namespace zerb::platform {

namespace service {
inline constexpr char kStatistics[] = "statistics";         // Base URL.
inline constexpr char kCompanionMail[] = "companion_mail";  // Base URL.
inline constexpr char kReviewPage[] = "review_page";        // URL.
inline constexpr char kWebProbe[] = "web_probe";            // Base URL.
inline constexpr char kHelpSite[] = "help_site";            // Base URL.
inline constexpr char kChatHost[] = "chat_host";            // Empty: the account's domain.
inline constexpr char kChatPort[] = "chat_port";            // Empty: 5222.
}  // namespace service

// The value as written, read from the file at each call; empty when it is not set.
QString serviceSetting(const QString& name);

// The service's URL with `path` appended; an empty URL unless an http or https address is set.
QUrl serviceUrl(const QString& name, const QString& path = {});

QString servicesFilePath();

}  // namespace zerb::platform
