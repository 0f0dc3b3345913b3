// The server's side of NTLM and Kerberos, played by the system's GSSAPI library. It shares no code
// with the program. Bytes are held in std::string.
#pragma once

#include <gssapi/gssapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace zerb::test {

// While it lives, NTLM acceptors in this process know this one account.
class NtlmAccount {
 public:
  NtlmAccount(const std::string& domain, const std::string& user, const std::string& password)
      : file_("NTLM_USER_FILE", dir_.write("users", domain + ':' + user + ':' + password + '\n')) {}

 private:
  TempDir dir_;
  ScopedEnv file_;
};

// One security context. For one thread at a time.
class GssAcceptor {
 public:
  // For NTLM.
  GssAcceptor();
  // For Kerberos, with the keys of that key table.
  explicit GssAcceptor(const std::string& keytab);
  ~GssAcceptor();
  GssAcceptor(const GssAcceptor&) = delete;
  GssAcceptor& operator=(const GssAcceptor&) = delete;

  // The answer to the client's token, which may be empty; nothing when the token is refused.
  std::optional<std::string> accept(std::string_view token);
  bool established() const { return established_; }
  const std::string& clientName() const { return clientName_; }
  // Why the last call failed.
  const std::string& error() const { return error_; }

  // Both insist that messages come in sequence.
  bool verify(std::string_view message, std::string_view signature);
  std::optional<std::string> unwrap(std::string_view token);
  std::string wrap(std::string_view message);

 private:
  bool check(OM_uint32 major, OM_uint32 minor);

  gss_cred_id_t credential_ = GSS_C_NO_CREDENTIAL;
  gss_ctx_id_t context_ = GSS_C_NO_CONTEXT;
  bool established_ = false;
  std::string clientName_;
  std::string error_;
};

}  // namespace zerb::test
