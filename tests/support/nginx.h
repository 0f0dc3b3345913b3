// A real web server, and a real TLS front for a scripted server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/certificates.h"
#include "support/server.h"

namespace zerb::test {

struct NginxOptions {
  bool tls = false;
  // By default one from `testAuthority()` for localhost and 127.0.0.1.
  std::optional<Certificate> certificate = {};
  // Paths that take a POST, record its body and answer 200 "OK".
  std::vector<std::string> postPaths = {};
  // More directives for the server block; $DIR and $PORT are filled in.
  std::string directives = {};
  uint16_t port = 0;
};

// Serves the files given to `serve`. Besides them:
//   /chunked/NAME   the file NAME in chunks
//   /redirect/NAME  a 302 to /NAME
//   /auth/NAME      the file NAME, after Basic authentication as "u" with "secret"
class Nginx : public Server {
 public:
  struct Request {
    std::string method;
    std::string target;
    int status = 0;
    // Recorded for `postPaths` only.
    std::string body;
  };

  explicit Nginx(const NginxOptions& options = {});

  // "http[s]://127.0.0.1:PORT" and `path`.
  std::string url(std::string_view path = {}) const;
  void serve(std::string_view path, std::string_view content) const;
  // The requests so far, malformed ones too. Each is recorded just after its answer is sent.
  std::vector<Request> requests() const;
  const Certificate& certificate() const { return certificate_; }
  // Restarts on the same port with another certificate.
  void changeCertificate(const Certificate& certificate);

 private:
  void installCertificate(const Certificate& certificate);

  bool tls_;
  Certificate certificate_;
};

// Takes TLS connections and passes their bytes, both ways at once, to a plain port.
class TlsFront : public Server {
 public:
  explicit TlsFront(uint16_t plainPort, const Certificate& certificate = testAuthority().issue());

  const Certificate& certificate() const { return certificate_; }

 private:
  Certificate certificate_;
};

}  // namespace zerb::test
