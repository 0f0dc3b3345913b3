// The XML of stanzas: elements with namespaces, attributes, and either children or text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerb::p2p {

// A view of a name; the texts are someone else's.
struct QName {
  std::string_view ns;
  std::string_view local;

  bool operator==(const QName&) const = default;
};

// A plain value. Attribute names carry no namespace.
class XmlElement {
 public:
  explicit XmlElement(QName name) : ns_(name.ns), local_(name.local) {}

  QName Name() const { return {ns_, local_}; }
  bool HasAttr(std::string_view name) const;
  // Empty when absent.
  const std::string& Attr(std::string_view name) const;
  const std::vector<XmlElement>& children() const { return children_; }
  // Null when there is no such child.
  const XmlElement* FirstNamed(QName name) const;
  std::vector<const XmlElement*> allNamed(QName name) const;
  // The text of an element that has no children; otherwise empty.
  const std::string& BodyText() const;
  // The BodyText of the first such child; empty when there is none.
  const std::string& TextNamed(QName name) const;

  XmlElement& SetAttr(std::string_view name, std::string_view value);
  XmlElement& AddText(std::string_view text);
  // These return the child, which stays in place until another is added.
  XmlElement& AddElement(XmlElement child);
  XmlElement& AddElement(QName name) { return AddElement(XmlElement(name)); }

  // The element as XML, for a place where `outerNamespace` is the default.
  std::string Str(std::string_view outerNamespace = {}) const;

 private:
  std::string ns_;
  std::string local_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<XmlElement> children_;
  std::string text_;
};

// Fit for text and for attribute values. What XML cannot carry at all becomes U+FFFD.
std::string escapeXml(std::string_view text);

}  // namespace zerb::p2p
