// The e-mail about the companion program, which a web service sends on request.
#pragma once

#include <QString>

#include "platform/url_loader.h"

namespace zerb::TessaravundWebService {

// Whether services.conf names the service.
bool isAvailable();

// Asks for the e-mail to be sent to that address. The outcome is only logged.
void sendConfirmationEmail(platform::UrlLoader& loader, const QString& address);

}  // namespace zerb::TessaravundWebService
