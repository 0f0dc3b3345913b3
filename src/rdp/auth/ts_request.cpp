#include "rdp/auth/ts_request.h"

#include "base/text.h"
#include "crypto/ber.h"

namespace zerb::nla {
namespace {

constexpr uint32_t kVersion = 2;
constexpr uint32_t kPasswordCredentials = 1;

enum Field : uint8_t { kVersionField, kNegoTokens, kAuthInfo, kPubKeyAuth, kErrorCode };

Bytes credssp_NegoTokens(ByteSpan token) {
  if (token.empty()) return {};
  const Bytes item = ber::sequence({ber::field(0, ber::octetString(token))});
  return ber::field(kNegoTokens, ber::sequence({item}));
}

Bytes optionalOctets(Field field, ByteSpan contents) {
  return contents.empty() ? Bytes() : ber::field(field, ber::octetString(contents));
}

bool readField(ber::Tag tag, ByteReader in, TsRequest& request) {
  switch (tag) {
    case ber::context(kVersionField): return ber::readBytes(in, ber::kInteger).size() == 1;
    case ber::context(kNegoTokens):
      in = ber::descend(in, {ber::kSequence, ber::kSequence, ber::context(0)});
      request.negoToken = ber::readBytes(in);
      break;
    case ber::context(kPubKeyAuth): request.pubKeyAuth = ber::readBytes(in); break;
    case ber::context(kErrorCode): request.errorCode = ber::readInteger(in); break;
  }
  return in.ok();
}

}  // namespace

Bytes credssp_TSReq(const TsRequest& request) {
  return ber::sequence({ber::field(kVersionField, ber::integer(kVersion)),
                        credssp_NegoTokens(request.negoToken),
                        optionalOctets(kAuthInfo, request.authInfo),
                        optionalOctets(kPubKeyAuth, request.pubKeyAuth)});
}

std::optional<TsRequest> credssp_parse(ByteReader in) {
  TsRequest request;
  ByteReader fields = ber::enter(in, ber::kSequence);
  while (!fields.empty()) {
    const ber::Header header = ber::readHeader(fields);
    if (!readField(header.tag, fields.nested(header.length), request)) return std::nullopt;
  }
  if (!fields.ok()) return std::nullopt;
  return request;
}

Bytes credssp_fillCred(const Logon& logon) {
  const auto text = [](uint8_t field, const std::string& value) {
    return ber::field(field, ber::octetString(toUtf16le(value)));
  };
  const Bytes password =
      ber::sequence({text(0, logon.domain), text(1, logon.user), text(2, logon.password)});
  return ber::sequence({ber::field(0, ber::integer(kPasswordCredentials)),
                        ber::field(1, ber::octetString(password))});
}

}  // namespace zerb::nla
