// HTTP replies, arriving in pieces of the size that the first byte gives.
#include "broker/cookie_jar.h"
#include "broker/http_authenticator.h"
#include "broker/http_reply_reader.h"

using namespace zerb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input(ByteSpan(data, size));
  // From 1 to 256, never 0, so that each read moves on until the input is used up.
  const size_t pieceSize = input.u8() + 1u;
  broker::HttpReplyReader reader([&](MutableByteSpan into) {
    const ByteSpan piece = input.bytes(std::min(pieceSize, input.remaining()));
    copyBytes(piece, into);
    return IoResult{piece.empty() ? IoStatus::Closed : IoStatus::Ok, piece.size()};
  });

  broker::Url url{.host = "b.c.d", .path = "/broker/xml"};
  broker::CookieJar cookies;
  broker::HttpAuthenticator authenticator({"user", "password", "domain"});
  while (const std::optional<HttpHead> head = reader.httpreadheader()) {
    for (const std::string_view field : head->allFields("Set-Cookie")) {
      cookies.update_cookie(url, field);
    }
    // Follows a redirect, so that the cookies of the next reply belong to the new address. A
    // Location that does not parse keeps the present one.
    url = broker::url_parse(head->field("Location").value_or("")).value_or(url);
    cookies.get_cookie(url);
    authenticator.httpauth(*head);
    // The body lies before the next head in the stream, so it has to be read even though nothing
    // uses it.
    if (!reader.readBody()) break;
  }
  return 0;
}
