#include "broker/cookie_jar.h"

#include <algorithm>

#include "base/text.h"

namespace zerb::broker {
namespace {

struct Pair {
  std::string_view name;
  std::string_view value;
};

std::string_view skipBlanks(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
}

// A piece without "=", such as "Secure", ends the list.
std::vector<Pair> pairsOf(std::string_view field) {
  std::vector<Pair> pairs;
  for (const std::string_view piece : split(field, ';')) {
    const size_t equals = piece.find('=');
    if (equals == piece.npos) break;
    pairs.push_back({skipBlanks(piece.substr(0, equals)), skipBlanks(piece.substr(equals + 1))});
  }
  return pairs;
}

// ".c.d" fits the host b.c.d, and not a.b.c.d.
bool check_set_attr_domain(std::string_view domain, std::string_view host) {
  if (!domain.starts_with('.') || domain.find('.', 1) >= domain.size() - 1) return false;
  const size_t firstDot = host.find('.');
  return firstDot != host.npos && equalsIgnoreCase(host.substr(firstDot), domain);
}

}  // namespace

void CookieJar::update_cookie(const Url& url, std::string_view field) {
  const std::vector<Pair> pairs = pairsOf(field);
  if (pairs.empty()) return;
  std::vector<Cookie>& cookies = sites_[url.host];
  auto cookie = std::ranges::find(cookies, pairs.front().name, &Cookie::name);
  if (cookie == cookies.end()) {
    cookie = cookies.insert(cookies.begin(), {.name = std::string(pairs.front().name)});
  }
  cookie->value = pairs.front().value;

  for (const Pair& attribute : std::span(pairs).subspan(1)) {
    bool fits = true;
    if (equalsIgnoreCase(attribute.name, "Path")) {
      fits = url.path.starts_with(attribute.value);
      cookie->path = attribute.value;
    } else if (equalsIgnoreCase(attribute.name, "Domain")) {
      fits = check_set_attr_domain(attribute.value, url.host);
    }
    if (!fits) {
      cookies.erase(cookie);
      return;
    }
  }
}

std::string CookieJar::get_cookie(const Url& url) const {
  const auto site = sites_.find(url.host);
  if (site == sites_.end()) return {};
  std::string text;
  for (const Cookie& cookie : site->second) {
    if (!url.path.starts_with(cookie.path)) continue;
    if (!text.empty()) text += ';';
    text += cookie.name + '=' + cookie.value;
  }
  return text;
}

}  // namespace zerb::broker
