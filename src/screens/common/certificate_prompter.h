// The application's side of certificate trust (crypto/trust.h). While this object lives, the
// question of any connection comes up as an alert, and accepted certificates are pinned in the
// profile's defaults. Main thread only.
#pragma once

#include <QObject>

#include "crypto/trust.h"
#include "platform/main_thread.h"

namespace zerb {

class CertificatePrompter : public QObject {
 public:
  CertificatePrompter();
  ~CertificatePrompter() override;

 private:
  void ask(const std::shared_ptr<TrustQuestion>& question);

  platform::MainThreadLine line_;
};

}  // namespace zerb
