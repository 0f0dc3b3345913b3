// Asks the user whether to trust a server certificate that could not be verified.
#pragma once

#include <functional>

#include "ui/alert.h"

namespace zerb::ui {

struct CertificateDetails {
  QString host;
  int port = 0;
  QString fingerprint;   // SHA-256, as hex digits with or without colons
  QString subject = {};  // optional: whom it was issued to
  QString problem = {};  // optional: why it could not be verified
  bool changed = false;  // another certificate was trusted for this host and port before
};

// Shows the question. `answer` runs exactly once, unless `owner` is destroyed first: with true
// only if the user chose to trust the certificate, and with false if the returned alert is
// dismissed from code. Return and Escape both refuse.
Alert* askToTrustCertificate(const CertificateDetails& details, QObject* owner,
                             std::function<void(bool trusted)> answer);

}  // namespace zerb::ui
