#include "p2p/xmpp/jid.h"

#include <algorithm>

#include "base/text.h"

namespace zerb::p2p {
namespace {

constexpr size_t kMaxPartLength = 1023;

bool isWellFormed(std::string_view part, std::string_view forbidden) {
  const auto isControl = [](unsigned char c) { return c < ' ' || c == 0x7F; };
  return !part.empty() && part.size() <= kMaxPartLength &&
         part.find_first_of(forbidden) == std::string_view::npos &&
         std::none_of(part.begin(), part.end(), isControl);
}

}  // namespace

Jid::Jid(std::string_view text) {
  std::string_view resource;
  if (const size_t slash = text.find('/'); slash != std::string_view::npos) {
    resource = text.substr(slash + 1);
    text = text.substr(0, slash);
    if (!isWellFormed(resource, "")) return;
  }
  std::string_view node;
  if (const size_t at = text.find('@'); at != std::string_view::npos) {
    node = text.substr(0, at);
    text = text.substr(at + 1);
    if (!isWellFormed(node, " \"&':<>")) return;
  }
  if (!isWellFormed(text, " \"&'<>@")) return;
  node_ = toLower(node);
  domain_ = toLower(text);
  resource_ = resource;
}

std::string Jid::Str() const {
  const std::string bare = node_.empty() ? domain_ : node_ + "@" + domain_;
  return resource_.empty() ? bare : bare + "/" + resource_;
}

bool Jid::BareEquals(const Jid& other) const {
  return IsValid() && node_ == other.node_ && domain_ == other.domain_;
}

}  // namespace zerb::p2p
