#include "support/rfb_tap.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <thread>

namespace zerb::test {
namespace {

constexpr size_t kVersionSize = 12;
constexpr size_t kSecurityTypeEnd = kVersionSize + 4;
constexpr uint32_t kNoAuthentication = 1;
constexpr uint32_t kVncAuthentication = 2;
constexpr size_t kAuthResponseSize = 16;

enum MessageType : uint8_t {
  kSetPixelFormat = 0,
  kSetEncodings = 2,
  kFramebufferUpdateRequest = 3,
  kKeyEvent = 4,
  kPointerEvent = 5,
  kClientCutText = 6,
};

uint32_t byteAt(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

uint32_t be16At(const std::string& bytes, size_t at) {
  return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
}

uint32_t be32At(const std::string& bytes, size_t at) {
  return be16At(bytes, at) << 16 | be16At(bytes, at + 2);
}

std::string hex(uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// The size of the message at `at`, once enough of it has come to tell; 0 until then, and
// std::string::npos for a type that a client of this version does not send.
size_t messageSize(const std::string& bytes, size_t at) {
  const size_t available = bytes.size() - at;
  switch (byteAt(bytes, at)) {
    case kSetPixelFormat: return 20;
    case kSetEncodings: return available < 4 ? 0 : 4 + 4 * size_t{be16At(bytes, at + 2)};
    case kFramebufferUpdateRequest: return 10;
    case kKeyEvent: return 8;
    case kPointerEvent: return 6;
    case kClientCutText: return available < 8 ? 0 : 8 + size_t{be32At(bytes, at + 4)};
    default: return std::string::npos;
  }
}

}  // namespace

std::string describe(std::span<const RfbInput> input) {
  std::string text;
  int buttons = -1;
  for (const RfbInput& event : input) {
    if (event.kind == RfbInput::Kind::Pointer && event.buttons == buttons) continue;
    if (!text.empty()) text += ' ';
    if (event.kind == RfbInput::Kind::Key) {
      text += (event.down ? '+' : '-') + hex(event.keysym);
    } else {
      buttons = event.buttons;
      text += 'b' + std::to_string(buttons);
    }
  }
  return text;
}

std::string inputFaults(std::span<const RfbInput> input) {
  std::string faults;
  const auto add = [&](const std::string& fault) {
    faults += (faults.empty() ? "" : "; ") + fault;
  };
  std::map<uint32_t, bool> down;
  uint8_t buttons = 0;
  for (size_t index = 0; index < input.size(); ++index) {
    const RfbInput& event = input[index];
    if (event.kind == RfbInput::Kind::Pointer) {
      buttons = event.buttons;
    } else if (event.down) {
      down[event.keysym] = true;
    } else if (!std::exchange(down[event.keysym], false)) {
      add(hex(event.keysym) + " let go while up, as event " + std::to_string(index));
    }
  }
  for (const auto& [keysym, isDown] : down) {
    if (isDown) add(hex(keysym) + " left down");
  }
  if (buttons != 0) add("buttons " + std::to_string(buttons) + " left down");
  return faults;
}

// One connection: the client's bytes, how far they have been read, and the start of the server's,
// whose security type tells whether an authentication response comes before the ClientInit.
struct RfbTap::Stream {
  enum class Stage { Version, Security, ClientInit, Messages, Lost };
  std::string fromClient;
  size_t read = 0;
  std::string serverStart;
  Stage stage = Stage::Version;
};

RfbTap::RfbTap(uint16_t serverPort)
    : serverPort_(serverPort), server_([this](Peer& client) { relay(client); }) {}

std::vector<RfbInput> RfbTap::input() const {
  const std::lock_guard lock(mutex_);
  return input_;
}

std::string RfbTap::unreadable() const {
  const std::lock_guard lock(mutex_);
  return unreadable_;
}

// What comes from the server is noted before it is passed on, so the client cannot answer it first.
// A server that refuses the connection leaves the client hung up on.
void RfbTap::relay(Peer& client) try {
  Peer server = Peer::connectTo(serverPort_);
  Stream stream;
  std::thread downstream([&] {
    for (std::string bytes; !(bytes = server.readSome()).empty();) {
      {
        const std::lock_guard lock(mutex_);
        const size_t wanted =
            kSecurityTypeEnd - std::min(stream.serverStart.size(), kSecurityTypeEnd);
        stream.serverStart += bytes.substr(0, wanted);
        read(stream);
      }
      if (!client.write(bytes)) break;
    }
    client.hangUp();
  });
  for (std::string bytes; !(bytes = client.readSome()).empty();) {
    {
      const std::lock_guard lock(mutex_);
      stream.fromClient += bytes;
      read(stream);
    }
    if (!server.write(bytes)) break;
  }
  server.hangUp();
  downstream.join();
} catch (const std::runtime_error&) {
}

// Reads every whole message that has come; called with the lock held.
void RfbTap::read(Stream& stream) {
  using Stage = Stream::Stage;
  const std::string& bytes = stream.fromClient;
  const auto take = [&](size_t count) {
    if (bytes.size() - stream.read < count) return false;
    stream.read += count;
    return true;
  };
  for (;;) {
    switch (stream.stage) {
      case Stage::Version:
        if (!take(kVersionSize)) return;
        stream.stage = Stage::Security;
        break;
      case Stage::Security: {
        if (stream.serverStart.size() < kSecurityTypeEnd) return;
        const uint32_t type = be32At(stream.serverStart, kVersionSize);
        if (type == kVncAuthentication && !take(kAuthResponseSize)) return;
        if (type != kVncAuthentication && type != kNoAuthentication) {
          unreadable_ = "security type " + std::to_string(type);
          stream.stage = Stage::Lost;
          return;
        }
        stream.stage = Stage::ClientInit;
        break;
      }
      case Stage::ClientInit:
        if (!take(1)) return;
        stream.stage = Stage::Messages;
        break;
      case Stage::Messages: {
        const size_t at = stream.read;
        if (at == bytes.size()) return;
        const size_t size = messageSize(bytes, at);
        if (size == std::string::npos) {
          unreadable_ = "type " + std::to_string(byteAt(bytes, at)) + " after " +
                        std::to_string(at) + " bytes";
          stream.stage = Stage::Lost;
          return;
        }
        if (size == 0 || !take(size)) return;
        if (byteAt(bytes, at) == kKeyEvent) {
          input_.push_back({.kind = RfbInput::Kind::Key,
                            .keysym = be32At(bytes, at + 4),
                            .down = byteAt(bytes, at + 1) != 0});
        } else if (byteAt(bytes, at) == kPointerEvent) {
          input_.push_back(
              {.kind = RfbInput::Kind::Pointer, .buttons = static_cast<uint8_t>(bytes[at + 1])});
        }
        break;
      }
      case Stage::Lost: return;
    }
  }
}

}  // namespace zerb::test
