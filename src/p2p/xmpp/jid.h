// A chat address: node@domain/resource, of which only the domain is required.
#pragma once

#include <string>
#include <string_view>

namespace zerb::p2p {

// Node and domain are kept in lower case (for ASCII; the server prepares the rest).
class Jid {
 public:
  Jid() = default;
  // A malformed text gives the empty address, which is not valid.
  explicit Jid(std::string_view text);

  bool IsValid() const { return !domain_.empty(); }
  const std::string& node() const { return node_; }
  const std::string& domain() const { return domain_; }
  const std::string& resource() const { return resource_; }
  std::string Str() const;

  // Whether both are valid and name the same account, whatever their resources.
  bool BareEquals(const Jid& other) const;
  bool operator==(const Jid&) const = default;

 private:
  std::string node_;
  std::string domain_;
  std::string resource_;
};

}  // namespace zerb::p2p
