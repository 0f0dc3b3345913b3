// The licensing exchange that follows the client information (MS-RDPELE).
//
// Licences are not stored, so a server that wants one is asked anew on every connection. It
// recognises the device by its hardware id.
#pragma once

#include <optional>
#include <string>

#include "rdp/key_derivation.h"

namespace zerb::rdpcore {

class Licensing {
 public:
  struct Client {
    std::string user;
    std::string machineName;
    // For a server that sends no certificate of its own for licensing.
    std::optional<RsaPublicKey> serverKey;
    Bytes random = randomBytes(kRandomSize);
    Bytes premasterSecret = randomBytes(kSecretSize);
    Digest128 hardwareId = thisHardwareId();
  };

  enum class State { Running, Done, Failed };

  explicit Licensing(Client client) : client_(std::move(client)) {}

  // Takes one message, from its preamble on, and returns the answer to send, if any. The reason
  // for State::Failed goes to the error log.
  Bytes receive(ByteReader message);

  State state() const { return state_; }

 private:
  // The same on every run on this device, and of no use for anything else.
  static Digest128 thisHardwareId();

  Bytes answerLicenseRequest(ByteReader in);
  Bytes answerPlatformChallenge(ByteReader in);
  void readErrorAlert(ByteReader in);
  void deriveKeys(ByteSpan serverRandom);
  Bytes crypt(ByteSpan data) const;
  Bytes fail(const std::string& reason);

  const Client client_;
  State state_ = State::Running;
  Bytes signingKey_;
  Digest128 encryptionKey_{};
};

}  // namespace zerb::rdpcore
