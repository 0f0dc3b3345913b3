// The messages of Kerberos (RFC 4120) and the negotiation tokens (RFC 4178) that carry its
// user-to-user exchange. Nothing here touches a socket; parsed views point into their input.
#pragma once

#include <optional>
#include <string>

#include "rdp/auth/kerberos_crypto.h"

namespace zerb::krb {

// A ticket with all that is needed to present it.
struct Credential {
  std::string user;
  std::string realm;
  Bytes ticket;  // Whole, with its outer tag.
  Key sessionKey{};
};

// The current time as YYYYMMDDHHMMSSZ.
std::string krbGetTime();

// The microseconds that go with every time we send.
constexpr uint32_t kMicroseconds = 16232;

// AS-REQ. With `passwordKey` it carries a sealed time stamp as pre-authentication.
Bytes asRequest(const std::string& user, const std::string& realm, uint32_t nonce,
                const std::optional<Key>& passwordKey);

// TGS-REQ for the remote desktop service of `host`. It is a user-to-user request when the server's
// own ticket-granting ticket is given.
Bytes tgsRequest(const Credential& ticketGranting, const std::string& host, uint32_t nonce,
                 ByteSpan serverTicket);

enum class MessageType : uint8_t {
  AsRequest = 10,
  AsReply = 11,
  TgsRequest = 12,
  TgsReply = 13,
  ApRequest = 14,
  ApReply = 15,
  TgtRequest = 16,
  Error = 30,
};

struct KdcReply {
  MessageType type = MessageType::Error;
  uint32_t errorCode = 0;
  ByteSpan ticket = {};
  std::string ticketRealm = {};
  ByteSpan sealedPart = {};
};

// An AS-REP, TGS-REP or KRB-ERROR.
std::optional<KdcReply> krb_kdc_rep_parser(ByteReader in);

struct KdcReplyPart {
  Key sessionKey{};
  uint32_t nonce = 0;
};

// The sealed part of an AS-REP or TGS-REP, once opened.
std::optional<KdcReplyPart> rep_parser_enc_part(ByteReader in);

// What the client chooses for its authenticator to the server.
struct Authenticator {
  std::string time;
  Key subkey{};
  uint32_t sequence = 0;
};

// The client's three tokens: the request for the server's ticket-granting ticket, the AP-REQ, and
// the signature over the list of mechanisms that the first one offered.
Bytes krb_extra_msg_auth(const std::string& host);
Bytes krb_ap_req(const Credential& service, const Authenticator& authenticator);
Bytes krb_extra_msg(const Key& key, uint32_t sequence);

// The server's two: its ticket-granting ticket, whole, and the sealed part of its AP-REP.
std::optional<ByteSpan> parseTgtReplyToken(ByteReader in);
std::optional<ByteSpan> parseApReplyToken(ByteReader in);

struct ApReplyPart {
  std::string time;
  uint32_t microseconds = 0;
  std::optional<Key> subkey = {};
};

std::optional<ApReplyPart> rep_parser_ap_rep_enc_part(ByteReader in);

// Puts a token into the frame that names the user-to-user mechanism, and takes it out again.
Bytes frameToken(ByteSpan token);
ByteReader unframeToken(ByteReader in);

}  // namespace zerb::krb
