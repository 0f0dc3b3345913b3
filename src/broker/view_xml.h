// The XML of the broker protocol: reading replies by path, and the texts that go into them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerb::broker {

// A path is element names joined by commas, compared without regard to case. At each level only the
// first element of that name is searched.
struct XmlElement {
  std::string name;
  std::string firstAttribute;  // its value
  std::string text;
  std::vector<XmlElement> children;

  // An empty, nameless element when there is none.
  const XmlElement& operator[](std::string_view path) const;
  // Every element that matches the last name of the path.
  std::vector<const XmlElement*> all(std::string_view path) const;

  bool exists() const { return !name.empty(); }
  // Compares the text, ignoring case.
  bool is(std::string_view value) const;
};

// The document, as a nameless element whose one child is the root. Nothing when the XML is
// malformed or nested unreasonably deep.
std::optional<XmlElement> view_xml_parse(std::string_view xml);

std::string xml_escape(std::string_view text);

// Wraps a broker's message into lines of at most 40 characters.
std::string view_format_str(std::string_view text);

}  // namespace zerb::broker
