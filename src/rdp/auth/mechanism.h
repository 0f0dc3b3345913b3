// What CredSSP needs of an authentication mechanism.
#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/fd.h"

namespace zerb::nla {

// Who logs on, and where. Texts are UTF-8 and are used whole.
struct Logon {
  std::string user;
  std::string password;
  std::string domain;
  std::string host;                  // The server's name, without a port.
  const StopSignal* stop = nullptr;  // Ends a wait for a key distribution centre.
};

class Mechanism {
 public:
  virtual ~Mechanism() = default;

  // The next token for the server; empty on failure.
  virtual Bytes next_msg() = 0;
  // Takes the server's token; false when it is refused.
  virtual bool parse(ByteSpan token) = 0;
  // Whether the handshake is complete.
  virtual bool is_last_msg() const = 0;

  // Both give nothing before the handshake is complete; unsealing also on a failed check.
  virtual Bytes encrypt_msg(ByteSpan data) = 0;
  virtual std::optional<Bytes> decrypt_msg(ByteSpan sealed) = 0;
};

}  // namespace zerb::nla
