#include "rdp/client_info.h"

#include <array>
#include <ctime>

#include "base/clock.h"
#include "desktop/error_log.h"
#include "rdp/wire_text.h"

namespace zerb::rdpcore {
namespace {

constexpr uint32_t kHasMouse = 0x00000001;
constexpr uint32_t kNoCtrlAltDel = 0x00000002;
constexpr uint32_t kAutoLogon = 0x00000008;
constexpr uint32_t kUnicode = 0x00000010;
constexpr uint32_t kMaximizeShell = 0x00000020;
constexpr uint32_t kCompression = 0x00000080;
constexpr uint32_t kWindowsKey = 0x00000100;
constexpr int kCompressionTypeShift = 9;
constexpr uint32_t kSoundAtServer = 0x00002000;
constexpr uint32_t kAlwaysEncrypts = 0x00004000;
constexpr uint32_t kHasWheel = 0x00020000;
constexpr uint32_t kNoSound = 0x00080000;

struct TextField {
  const char* name;
  std::string ClientSettings::*text;
};

// In the order of the message.
constexpr std::array<TextField, 5> kTextFields{{
    {"domain", &ClientSettings::domain},
    {"user name", &ClientSettings::user},
    {"password", &ClientSettings::password},
    {"program to start", &ClientSettings::alternateShell},
    {"working folder", &ClientSettings::workingDirectory},
}};

uint32_t infoFlags(const ClientSettings& settings) {
  uint32_t flags = kHasMouse | kHasWheel | kNoCtrlAltDel | kUnicode | kMaximizeShell | kWindowsKey |
                   kAlwaysEncrypts;
  flags |= kCompression | uint32_t(settings.offer.compression) << kCompressionTypeShift;
  if (!settings.password.empty()) flags |= kAutoLogon;
  if (settings.soundMode == SoundMode::AtServer) flags |= kSoundAtServer;
  if (settings.soundMode == SoundMode::Off) flags |= kNoSound;
  return flags;
}

// A length in bytes that counts the terminator, then the text.
void writeCountedText(ByteWriter& out, std::string_view text) {
  write_pdu_unicode(out.u16le(uint16_t(toUtf16le(text).size() + 2)), text);
}

// Today's offset from UTC, as a zone without daylight saving time.
void writeTimeZone(ByteWriter& out) {
  const std::time_t now = std::chrono::system_clock::to_time_t(Clock::wallNow());
  std::tm local{};
  localtime_r(&now, &local);
  out.i32le(int32_t(-local.tm_gmtoff / 60));
  for (int standardThenDaylight = 0; standardThenDaylight < 2; ++standardThenDaylight) {
    writeFixedUnicode(out, local.tm_zone ? local.tm_zone : "", 64);
    out.zeros(16 + 4);  // when it starts, and its further offset
  }
}

}  // namespace

bool checkClientInfo(const ClientSettings& settings) {
  for (const TextField& field : kTextFields) {
    if (toUtf16(settings.*field.text).size() <= kMaxClientInfoText) continue;
    client_err_printf("The %s is too long: it may have %zu characters at most.\n", field.name,
                      kMaxClientInfoText);
    return false;
  }
  return true;
}

void writeClientInfo(ByteWriter& out, const ClientSettings& settings,
                     const std::string& clientAddress) {
  // With Unicode texts, the code page field holds the input language.
  out.u32le(settings.keyboardLayout).u32le(infoFlags(settings));
  for (const TextField& field : kTextFields) {
    out.u16le(uint16_t(toUtf16le(settings.*field.text).size()));
  }
  for (const TextField& field : kTextFields) write_pdu_unicode(out, settings.*field.text);

  constexpr uint16_t kIpv4 = 0x02;
  constexpr uint16_t kIpv6 = 0x17;
  out.u16le(clientAddress.find(':') == std::string::npos ? kIpv4 : kIpv6);
  writeCountedText(out, clientAddress);
  writeCountedText(out, settings.clientName);  // where the program's path would go
  writeTimeZone(out);
  out.u32le(0);  // session id
  out.u32le(settings.performanceFlags);
  out.u16le(0);  // no cookie for reconnecting
}

}  // namespace zerb::rdpcore
