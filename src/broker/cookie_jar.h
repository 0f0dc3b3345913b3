// The cookies of one broker session, which is what keeps it together from connection to connection.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "broker/url.h"

namespace zerb::broker {

class CookieJar {
 public:
  // Takes the value of a Set-Cookie field in a reply from `url`. A cookie whose Path or Domain does
  // not fit the URL is dropped.
  void update_cookie(const Url& url, std::string_view field);

  // The value of the Cookie field for `url`, newest cookie first; empty when there is none.
  std::string get_cookie(const Url& url) const;

  void clean_cookie() { sites_.clear(); }

 private:
  struct Cookie {
    std::string name;
    std::string value;
    std::string path;
  };

  std::map<std::string, std::vector<Cookie>> sites_;  // by host
};

}  // namespace zerb::broker
