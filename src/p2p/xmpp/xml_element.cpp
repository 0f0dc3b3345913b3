#include "p2p/xmpp/xml_element.h"

#include <algorithm>

#include "base/text.h"

namespace zerb::p2p {
namespace {

const std::string& noText() {
  static const std::string empty;
  return empty;
}

template <typename Attributes>
auto findAttribute(Attributes& attributes, std::string_view name) {
  return std::find_if(attributes.begin(), attributes.end(),
                      [&](const auto& attribute) { return attribute.first == name; });
}

}  // namespace

bool XmlElement::HasAttr(std::string_view name) const {
  return findAttribute(attributes_, name) != attributes_.end();
}

const std::string& XmlElement::Attr(std::string_view name) const {
  const auto found = findAttribute(attributes_, name);
  return found == attributes_.end() ? noText() : found->second;
}

const XmlElement* XmlElement::FirstNamed(QName name) const {
  for (const XmlElement& child : children_)
    if (child.Name() == name) return &child;
  return nullptr;
}

std::vector<const XmlElement*> XmlElement::allNamed(QName name) const {
  std::vector<const XmlElement*> found;
  for (const XmlElement& child : children_)
    if (child.Name() == name) found.push_back(&child);
  return found;
}

const std::string& XmlElement::BodyText() const {
  return children_.empty() ? text_ : noText();
}

const std::string& XmlElement::TextNamed(QName name) const {
  const XmlElement* child = FirstNamed(name);
  return child ? child->BodyText() : noText();
}

XmlElement& XmlElement::SetAttr(std::string_view name, std::string_view value) {
  if (const auto found = findAttribute(attributes_, name); found != attributes_.end())
    found->second = value;
  else
    attributes_.emplace_back(name, value);
  return *this;
}

XmlElement& XmlElement::AddText(std::string_view text) {
  text_ += text;
  return *this;
}

XmlElement& XmlElement::AddElement(XmlElement child) {
  return children_.emplace_back(std::move(child));
}

std::string XmlElement::Str(std::string_view outerNamespace) const {
  std::string xml = "<" + local_;
  if (ns_ != outerNamespace) xml += " xmlns=\"" + escapeXml(ns_) + '"';
  for (const auto& [name, value] : attributes_) xml += " " + name + "=\"" + escapeXml(value) + '"';
  if (children_.empty() && text_.empty()) return xml + "/>";
  xml += ">" + escapeXml(BodyText());
  for (const XmlElement& child : children_) xml += child.Str(ns_);
  return xml + "</" + local_ + ">";
}

std::string escapeXml(std::string_view text) {
  std::string escaped;
  for (char32_t c : decodeUtf8(text)) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\t': escaped += "&#9;"; break;
      case '\n': escaped += "&#10;"; break;
      case '\r': escaped += "&#13;"; break;
      default: appendUtf8(escaped, c < ' ' || c == 0xFFFE || c == 0xFFFF ? U'\uFFFD' : c);
    }
  }
  return escaped;
}

}  // namespace zerb::p2p
