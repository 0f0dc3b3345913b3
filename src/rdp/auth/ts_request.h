// The messages of CredSSP (MS-CSSP).
#pragma once

#include <optional>

#include "base/bytes.h"
#include "rdp/auth/mechanism.h"

namespace zerb::nla {

// Views into memory of the caller's. An empty one is an absent field.
struct TsRequest {
  ByteSpan negoToken = {};
  ByteSpan authInfo = {};
  ByteSpan pubKeyAuth = {};
  uint32_t errorCode = 0;  // Only ever received.
};

// Writes the request as version 2.
Bytes credssp_TSReq(const TsRequest& request);

// Reads a whole request of any version, skipping the fields that version 2 does not know.
std::optional<TsRequest> credssp_parse(ByteReader in);

// The TSCredentials that delegate the password.
Bytes credssp_fillCred(const Logon& logon);

}  // namespace zerb::nla
