#include "vnc/handshake.h"

#include <algorithm>
#include <array>

#include "base/log.h"
#include "base/text.h"
#include "crypto/primitives.h"
#include "desktop/error_log.h"
#include "desktop/surface.h"

namespace zerb::rfb {
namespace {

enum SecurityType : uint32_t {
  kConnectionFailed = 0,
  kNoAuthentication = 1,
  kVncAuthentication = 2
};

constexpr size_t kMaxReason = 1024;
constexpr size_t kMaxDesktopName = 254;
constexpr size_t kPixelFormatSize = 16;
constexpr size_t kDesBlock = 8;

constexpr char kMacAdvice[] =
    "\nIf you are connecting to a Mac, we recommend you install the Tessaravund Mac Companion. "
    "Alternatively, make sure you enable VNC Viewers and set a password in the Remote Managment "
    "Settings.\n";

using Challenge = std::array<uint8_t, 2 * kDesBlock>;

bool agreeOnVersion(ServerStream& in, const Sender& send) {
  ByteReader line = in.take(12);
  const bool named = line.text(4) == "RFB ";
  auto major = parseNumber<unsigned>(line.text(3));
  const bool dotted = line.text(1) == ".";
  auto minor = parseNumber<unsigned>(line.text(3));
  if (!named || !dotted || !major || !minor) {
    logInfo("VNC: Not a valid VNC server");
    return false;
  }
  if (*major > 3 || (*major == 3 && *minor > 6)) major = minor = 3;
  if (!send(asBytes(stringPrintf("RFB %03u.%03u\n", *major, *minor)))) return false;
  if (*major == 3 && *minor < 3) {
    logInfo("VNC: the server uses the old authentication scheme");
    return false;
  }
  return true;
}

uint8_t reverseBits(uint8_t byte) {
  uint8_t reversed = 0;
  for (int bit = 0; bit < 8; ++bit) reversed = reversed << 1 | (byte >> bit & 1);
  return reversed;
}

// The key is the first eight bytes of the password, each with its bits in reverse order.
void vnc_encrypt(Challenge& challenge, std::string_view password) {
  std::array<uint8_t, kDesBlock> key{};
  std::ranges::transform(asBytes(password.substr(0, key.size())), key.begin(), reverseBits);
  DES_encipher(key, std::span(challenge).first<kDesBlock>());
  DES_encipher(key, std::span(challenge).last<kDesBlock>());
}

bool isPrintable(uint8_t byte) {
  return byte >= 0x20 && byte < 0x7F;
}

// Servers of the later versions refuse a client's version in their own form: no security types in
// a count of one byte, then the reason. We read the count and the start of the length as the type,
// so the length that follows is the reason's length in its first byte and the reason's first three
// characters, a length beyond any reason.
void reportRefusal(ServerStream& in) {
  const ByteSpan head = in.take(4).bytes(4);
  std::string reason;
  if (head.size() == 4 && head[0] >= 3 && std::ranges::all_of(head.subspan(1), isPrintable)) {
    const size_t rest = head[0] - 3;
    reason = asText(head.subspan(1));
    reason += in.take(rest).text(rest);
  } else {
    const size_t length = std::min<size_t>(ByteReader(head).u32be(), kMaxReason);
    reason = in.take(length).text(length);
  }
  // Some servers end the reason with line breaks of their own; the log puts one after it.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  if (reason.empty()) return;
  const bool looksLikeMac = reason.find("Incompatible Version") != std::string::npos;
  client_err_printf("VNC: authentication failed: %s\n%s", reason.c_str(),
                    looksLikeMac ? kMacAdvice : "");
}

bool answerChallenge(ServerStream& in, const Sender& send, std::string_view password) {
  Challenge challenge;
  if (!in.read(challenge)) return false;
  vnc_encrypt(challenge, password);
  if (!send(challenge)) return false;

  const int32_t result = in.take(4).i32be();
  if (!in.ok()) {
    client_err_printf("VNC: authentication failed\n");
  } else if (result == 1) {
    client_err_printf("VNC: authentication failed: %d\n", result);
  } else if (result != 0) {
    client_err_printf("VNC: authentication result: %d\n", result);
  }
  return in.ok() && result == 0;
}

bool vnc_authenticate(ServerStream& in, const Sender& send, std::string_view password) {
  const uint32_t type = in.take(4).u32be();
  if (!in.ok()) return false;
  switch (type) {
    case kNoAuthentication: return true;
    case kVncAuthentication: return answerChallenge(in, send, password);
    case kConnectionFailed: reportRefusal(in); return false;
  }
  client_err_printf("VNC: Unknown authentication scheme: %d\n", static_cast<int32_t>(type));
  return false;
}

std::optional<ServerInit> vnc_send_initmsg(ServerStream& in, const Sender& send) {
  constexpr uint8_t kNotShared[] = {0};
  if (!send(kNotShared)) return std::nullopt;

  ByteReader init = in.take(8 + kPixelFormatSize);
  const DesktopSize desktop{.width = init.u16be(), .height = init.u16be()};
  init.skip(kPixelFormatSize);
  const uint32_t nameLength = init.u32be();
  const size_t kept = std::min<size_t>(nameLength, kMaxDesktopName);
  const std::string name(in.take(kept).text(kept));
  if (!in.skip(nameLength - kept)) return std::nullopt;
  logInfo("VNC: desktop \"%s\", %dx%d", name.c_str(), desktop.width, desktop.height);

  if (!isSurfaceSize(desktop.width, desktop.height)) {
    client_err_printf("VNC: unsupported desktop size: %dx%d\n", desktop.width, desktop.height);
    return std::nullopt;
  }
  return ServerInit{.desktop = desktop, .name = name};
}

}  // namespace

std::optional<ServerInit> vnc_client_start(ServerStream& in, const Sender& send,
                                           std::string_view password) {
  if (!agreeOnVersion(in, send) || !vnc_authenticate(in, send, password)) return std::nullopt;
  std::optional<ServerInit> init = vnc_send_initmsg(in, send);
  if (!init) return std::nullopt;

  ByteWriter out;
  vnc_encoding(out);
  vnc_send_update(out, init->desktop, false);
  return send(out.span()) ? init : std::nullopt;
}

}  // namespace zerb::rfb
