#include "broker/view_xml.h"

#include <expat.h>

#include <memory>

#include "base/text.h"

namespace zerb::broker {
namespace {

constexpr size_t kMaxDepth = 32;
constexpr size_t kMaxElements = 200'000;
constexpr size_t kWrapWidth = 40;

class TreeBuilder {
 public:
  std::optional<XmlElement> parse(std::string_view xml) {
    if (!parser_) return std::nullopt;
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser_.get(), onText);
    const auto status = XML_Parse(parser_.get(), xml.data(), static_cast<int>(xml.size()), true);
    if (status != XML_STATUS_OK) return std::nullopt;
    return std::move(open_.front());
  }

 private:
  static void onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto& self = *static_cast<TreeBuilder*>(user);
    self.open_.push_back({.name = name, .firstAttribute = attributes[0] ? attributes[1] : ""});
    if (self.open_.size() > kMaxDepth || ++self.elementCount_ > kMaxElements) {
      XML_StopParser(self.parser_.get(), false);
    }
  }

  static void onEnd(void* user, const XML_Char*) {
    std::vector<XmlElement>& open = static_cast<TreeBuilder*>(user)->open_;
    XmlElement closed = std::move(open.back());
    open.pop_back();
    open.back().children.push_back(std::move(closed));
  }

  static void onText(void* user, const XML_Char* text, int length) {
    static_cast<TreeBuilder*>(user)->open_.back().text.append(text, static_cast<size_t>(length));
  }

  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser_{XML_ParserCreate(nullptr),
                                                                       XML_ParserFree};
  std::vector<XmlElement> open_{1};
  size_t elementCount_ = 0;
};

const XmlElement& firstChild(const XmlElement& parent, std::string_view name) {
  static const XmlElement kAbsent;
  for (const XmlElement& child : parent.children) {
    if (equalsIgnoreCase(child.name, name)) return child;
  }
  return kAbsent;
}

}  // namespace

const XmlElement& XmlElement::operator[](std::string_view path) const {
  const XmlElement* element = this;
  for (const std::string_view step : split(path, ',')) element = &firstChild(*element, step);
  return *element;
}

std::vector<const XmlElement*> XmlElement::all(std::string_view path) const {
  const size_t comma = path.rfind(',');
  if (comma != path.npos) return (*this)[path.substr(0, comma)].all(path.substr(comma + 1));
  std::vector<const XmlElement*> found;
  for (const XmlElement& child : children) {
    if (equalsIgnoreCase(child.name, path)) found.push_back(&child);
  }
  return found;
}

bool XmlElement::is(std::string_view value) const {
  return equalsIgnoreCase(text, value);
}

std::optional<XmlElement> view_xml_parse(std::string_view xml) {
  return TreeBuilder().parse(xml);
}

std::string xml_escape(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '\'': escaped += "&apos;"; break;
      case '"': escaped += "&quot;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string view_format_str(std::string_view text) {
  std::string wrapped;
  std::u32string line;
  const auto emit = [&](size_t count) {
    for (const char32_t c : line.substr(0, count)) appendUtf8(wrapped, c);
    line.erase(0, count);
  };
  for (const char32_t c : decodeUtf8(text)) {
    if (line.size() == kWrapWidth && c != U'\n') {
      line += U'\n';
      emit(line.size());
    }
    line += c;
    if (c == U'\n') emit(line.size());
    const size_t blank = line.size() == kWrapWidth ? line.rfind(U' ') : line.npos;
    if (blank != line.npos) {
      line[blank] = U'\n';
      emit(blank + 1);
    }
  }
  emit(line.size());
  return wrapped;
}

}  // namespace zerb::broker
