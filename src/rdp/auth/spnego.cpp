#include "rdp/auth/spnego.h"

#include "crypto/ntlm.h"
#include "rdp/auth/kerberos.h"

namespace zerb::nla {
namespace {

class NtlmMechanism : public Mechanism {
 public:
  explicit NtlmMechanism(const Logon& logon) : ntlm_({logon.user, logon.password, logon.domain}) {}

  Bytes next_msg() override { return ntlm_.ntlm_next_msg(); }
  bool parse(ByteSpan token) override { return ntlm_.ntlm_parse(token); }
  bool is_last_msg() const override { return ntlm_.ntlm_is_last_msg(); }
  Bytes encrypt_msg(ByteSpan data) override { return ntlm_.ntlm_encrypt_msg(data); }
  std::optional<Bytes> decrypt_msg(ByteSpan sealed) override {
    return ntlm_.ntlm_decrypt_msg(sealed);
  }

 private:
  NtlmContext ntlm_;
};

}  // namespace

std::unique_ptr<Mechanism> spnego_init(const Logon& logon) {
  if (auto kerberos = krb::krb_init(logon)) return kerberos;
  return std::make_unique<NtlmMechanism>(logon);
}

}  // namespace zerb::nla
