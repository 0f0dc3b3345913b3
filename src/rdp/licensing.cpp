#include "rdp/licensing.h"

#include <sys/utsname.h>

#include "base/text.h"
#include "desktop/error_log.h"
#include "rdp/server_key.h"

namespace zerb::rdpcore {
namespace {

enum class MessageType : uint8_t {
  LicenseRequest = 0x01,
  PlatformChallenge = 0x02,
  NewLicense = 0x03,
  UpgradeLicense = 0x04,
  NewLicenseRequest = 0x13,
  PlatformChallengeResponse = 0x15,
  ErrorAlert = 0xFF,
};

constexpr size_t kPreambleSize = 4;
constexpr uint8_t kVersion3WithExtendedErrors = 0x83;

constexpr uint16_t kDataBlob = 0x01;
constexpr uint16_t kRandomBlob = 0x02;
constexpr uint16_t kUserNameBlob = 0x0F;
constexpr uint16_t kMachineNameBlob = 0x10;

constexpr uint32_t kKeyExchangeRsa = 1;
// The platform that every licence server knows how to issue for.
constexpr uint32_t kPlatformId = 0x04010000;
constexpr size_t kMaxChallengeSize = 1024;

constexpr uint32_t kValidClient = 0x07;
constexpr uint32_t kTotalAbort = 1;
constexpr uint32_t kNoTransition = 2;

constexpr const char* kDamaged = "its message could not be read";

ByteSpan readBlob(ByteReader& in) {
  in.skip(2);  // the type, which servers do not always set
  return in.bytes(in.u16le());
}

void writeBlob(ByteWriter& out, uint16_t type, ByteSpan data) {
  out.u16le(type).u16le(uint16_t(data.size())).bytes(data);
}

void writeTextBlob(ByteWriter& out, uint16_t type, const std::string& text) {
  writeBlob(out, type, asBytes(text + '\0'));
}

Bytes message(MessageType type, ByteSpan body) {
  ByteWriter out;
  out.u8(uint8_t(type)).u8(kVersion3WithExtendedErrors);
  return out.u16le(uint16_t(kPreambleSize + body.size())).bytes(body).take();
}

std::string describeError(uint32_t code) {
  switch (code) {
    case 0x02: return "it has no licence to give";
    case 0x06: return "no licence server is available";
    case 0x08: return "it does not accept this client";
    default: return stringPrintf("it reported error %u", code);
  }
}

}  // namespace

Digest128 Licensing::thisHardwareId() {
  utsname system{};
  uname(&system);
  return md5({asBytes("tessaravund licensing "), asBytes(system.nodename)});
}

Bytes Licensing::receive(ByteReader in) {
  const MessageType type{in.u8()};
  in.skip(kPreambleSize - 1);
  switch (type) {
    case MessageType::LicenseRequest: return answerLicenseRequest(in);
    case MessageType::PlatformChallenge: return answerPlatformChallenge(in);
    case MessageType::NewLicense:
    case MessageType::UpgradeLicense: state_ = State::Done; return {};
    case MessageType::ErrorAlert: readErrorAlert(in); return {};
    default: return fail(kDamaged);
  }
}

Bytes Licensing::answerLicenseRequest(ByteReader in) {
  const ByteSpan serverRandom = in.bytes(kRandomSize);
  in.skip(4);           // product version
  in.skip(in.u32le());  // company
  in.skip(in.u32le());  // product id
  readBlob(in);         // key exchange algorithms, of which RSA is the only one
  const ByteSpan certificate = readBlob(in);
  if (!in.ok()) return fail(kDamaged);

  const auto key = certificate.empty() ? client_.serverKey : readServerCertificate(certificate);
  const auto secret = key ? encryptForServer(*key, client_.premasterSecret) : std::nullopt;
  if (!secret) return fail("it sent no usable key");
  deriveKeys(serverRandom);

  ByteWriter out;
  out.u32le(kKeyExchangeRsa).u32le(kPlatformId).bytes(client_.random);
  writeBlob(out, kRandomBlob, *secret);
  writeTextBlob(out, kUserNameBlob, client_.user);
  writeTextBlob(out, kMachineNameBlob, client_.machineName);
  return message(MessageType::NewLicenseRequest, out.span());
}

Bytes Licensing::answerPlatformChallenge(ByteReader in) {
  in.skip(4);  // flags
  const Bytes challenge = crypt(readBlob(in));
  const ByteSpan checksum = in.bytes(sizeof(Digest128));
  if (!in.ok() || signingKey_.empty() || challenge.size() > kMaxChallengeSize)
    return fail(kDamaged);
  if (!constantTimeEqual(checksum, messageChecksum(signingKey_, challenge))) {
    return fail("its challenge has a wrong signature");
  }

  constexpr uint16_t kResponseVersion = 0x0100;
  constexpr uint16_t kDesktopClient = 0x0100;
  constexpr uint16_t kFullLicenseDetail = 3;
  ByteWriter response;
  response.u16le(kResponseVersion).u16le(kDesktopClient).u16le(kFullLicenseDetail);
  response.u16le(uint16_t(challenge.size())).bytes(challenge);
  const Bytes hardware = ByteWriter().u32le(kPlatformId).bytes(client_.hardwareId).take();

  ByteWriter out;
  writeBlob(out, kDataBlob, crypt(response.span()));
  writeBlob(out, kDataBlob, crypt(hardware));
  out.bytes(messageChecksum(signingKey_, response.bytes(hardware).span()));
  return message(MessageType::PlatformChallengeResponse, out.span());
}

void Licensing::readErrorAlert(ByteReader in) {
  const uint32_t code = in.u32le();
  const uint32_t transition = in.u32le();
  if (!in.ok()) {
    fail(kDamaged);
  } else if (code == kValidClient || transition == kNoTransition) {
    // A server in its grace period reports an error and lets us in all the same.
    state_ = State::Done;
  } else if (transition == kTotalAbort) {
    fail(describeError(code));
  }
}

void Licensing::deriveKeys(ByteSpan serverRandom) {
  const Secret master = expandSecret(client_.premasterSecret, 'A', client_.random, serverRandom);
  const Secret keyBlob = expandSecret(master, 'A', serverRandom, client_.random);
  signingKey_ = toBytes(ByteSpan(keyBlob).first(16));
  encryptionKey_ = md5({ByteSpan(keyBlob).subspan(16, 16), client_.random, serverRandom});
}

// Every blob starts the key stream anew.
Bytes Licensing::crypt(ByteSpan data) const {
  Bytes result = toBytes(data);
  Rc4(encryptionKey_).apply(result);
  return result;
}

Bytes Licensing::fail(const std::string& reason) {
  client_err_printf("The remote computer did not license the session: %s.\n", reason.c_str());
  state_ = State::Failed;
  return {};
}

}  // namespace zerb::rdpcore
