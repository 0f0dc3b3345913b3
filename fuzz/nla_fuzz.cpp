// What a server or a key distribution centre can say during network level authentication. The
// sealed parts are fed in the clear, as a peer that knows the key could send them.
#include "crypto/ntlm.h"
#include "rdp/auth/kerberos_messages.h"
#include "rdp/auth/ts_request.h"

namespace {

using namespace zerb;

void takeChallenge(ByteSpan challenge) {
  NtlmContext ntlm({"user", "password", "domain"});
  ntlm.ntlm_next_msg();
  if (!ntlm.ntlm_parse(challenge)) return;
  ntlm.ntlm_next_msg();
  ntlm.ntlm_decrypt_msg(challenge);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteSpan input(data, size);
  const krb::Key key{};
  takeChallenge(input);
  if (const auto request = nla::credssp_parse(input)) takeChallenge(request->negoToken);
  if (const auto reply = krb::krb_kdc_rep_parser(input)) {
    krb::rc4_hmac_decrypt(key, krb::KeyUsage::KdcReply, reply->sealedPart);
    krb::tgsRequest({"user", reply->ticketRealm, toBytes(reply->ticket), key}, "host", 1, {});
  }
  krb::rep_parser_enc_part(input);
  krb::parseTgtReplyToken(input);
  krb::parseApReplyToken(input);
  krb::rep_parser_ap_rep_enc_part(input);
  krb::KRB_GSS_UNWRAP(key, krb::unframeToken(input).rest());
  return 0;
}
