// What a gateway can answer: an optional HTTP head, and then a stream of PDUs.
#include "rdp/gateway/tunnel.h"

namespace {

using namespace zerb;
using namespace zerb::gateway;

void takeChallenge(ByteSpan challenge) {
  constexpr uint32_t kFlags = 0x60080217;
  NtlmContext ntlm({"user", "password", "domain", "gateway", "tag"});
  // NTLM's messages go in the order negotiate, challenge, authenticate, so the context has to
  // negotiate before it parses the challenge.
  ntlm.ntlm_g_negotiate(kFlags);
  ByteWriter out;
  if (ntlm.ntlm_parse(challenge)) writeAuth3(out, ntlm.ntlm_g_authen(kFlags));
}

void takePdu(const Pdu& pdu) {
  constexpr uint32_t kReceivePipeCall = 3;
  if (pdu.type == PduType::BindAck) takeChallenge(pdu.authValue);
  // The stub goes to all three parsers whatever the PDU's type is.
  parseCreateTunnelAnswer(pdu.stub);
  parseAuthorizeTunnelAnswer(pdu.stub);
  parseCreateChannelAnswer(pdu.stub);
  // Copying the data reads every byte of it, and a result longer than a PDU may be stops the run.
  if (toBytes(classifyPdu(pdu, kReceivePipeCall).data).size() > kMaxPdu) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(ByteSpan(data, size));
  const HttpHeadResult answer = parseHttpHead(asText(in.peek()));
  if (answer.state == HttpHeadResult::State::Complete) {
    if (const auto challenge = ntlmChallengeOf(answer.head)) takeChallenge(*challenge);
    in.skip(answer.length);
  }
  // A complete PDU must have a length above 0, or this loop would never move on.
  for (FramedPdu next; (next = parsePdu(in)).state == FramedPdu::State::Complete;) {
    takePdu(next.pdu);
    in.skip(next.pdu.length);
  }
  return 0;
}
