#include "support/certificates.h"

#include "support/process.h"

namespace zerb::test {
namespace {

void makeCertificate(const Certificate& files, const std::string& name, int rsaBits,
                     const std::vector<std::string>& more) {
  Command command{{"openssl", "req", "-x509", "-nodes", "-subj", "/CN=" + name}};
  const auto add = [&command](const std::vector<std::string>& arguments) {
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  };
  add({"-keyout", files.keyFile, "-out", files.certFile});
  if (rsaBits > 0) {
    add({"-newkey", "rsa:" + std::to_string(rsaBits)});
  } else {
    add({"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"});
  }
  add(more);
  run(command);
}

}  // namespace

std::string Certificate::fingerprint() const {
  const std::string line =
      run({{"openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", certFile}});
  const size_t start = line.find('=') + 1;
  return line.substr(start, line.find('\n') - start);
}

CertificateAuthority::CertificateAuthority() {
  const std::string unique = std::filesystem::path(dir_.path()).filename();
  makeCertificate({certFile(), dir_.file("ca.key")}, "Test authority " + unique, 0, {});
}

Certificate CertificateAuthority::issue(const CertificateOptions& options) {
  const std::string stem = dir_.file(std::to_string(++issued_));
  const Certificate certificate{stem + ".pem", stem + ".key"};
  const std::string names =
      "subjectAltName=DNS:" + options.host + (options.loopbackAddress ? ",IP:127.0.0.1" : "");
  makeCertificate(certificate, options.host, options.rsaBits,
                  {"-CA", certFile(), "-CAkey", dir_.file("ca.key"), "-addext",
                   "basicConstraints=CA:FALSE", "-addext", names});
  return certificate;
}

CertificateAuthority& testAuthority() {
  static CertificateAuthority authority;
  return authority;
}

}  // namespace zerb::test
