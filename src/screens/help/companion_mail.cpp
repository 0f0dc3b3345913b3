/*
 * Sends a form with an e-mail address and the localized language code to the configured web
 * service, and logs success only if the reply body is exactly "true".
 */
#include "screens/help/companion_mail.h"

#include "base/log.h"
#include "model/text_helpers.h"
#include "platform/services.h"
#include "platform/strings.h"

namespace zerb::TessaravundWebService {
namespace {

QUrl sendMailUrl() {
  return platform::serviceUrl(platform::service::kCompanionMail, "/companion/sendmail");
}

}  // namespace

bool isAvailable() {
  return !sendMailUrl().isEmpty();
}

void sendConfirmationEmail(platform::UrlLoader& loader, const QString& address) {
  if (!isAvailable()) return;
  // Encoded because a raw "&" or "+" in the address would be read as form syntax.
  const QString form =
      "to=" + URLEncodeString(address) + "&localization=" + localized("language_code");
  loader.load(platform::formRequest(sendMailUrl(), form.toUtf8()),
              [](const platform::UrlResponse& response) {
                logInfo(response.body == "true" ? "Email sent" : "email not sent");
              });
}

}  // namespace zerb::TessaravundWebService
