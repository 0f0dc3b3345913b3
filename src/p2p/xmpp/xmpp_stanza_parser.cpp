#include "p2p/xmpp/xmpp_stanza_parser.h"

#include <dlfcn.h>
#include <expat.h>

#include <new>

namespace zerb::p2p {
namespace {

// A namespace that held it would end the stream, so it is a character that XML cannot carry.
constexpr char kNamespaceSeparator = '\x01';
constexpr size_t kMaxStanzaBytes = 1024 * 1024;
constexpr size_t kMaxDepth = 32;
constexpr size_t kMaxAttributes = 64;

QName splitName(std::string_view name) {
  const size_t separator = name.rfind(kNamespaceSeparator);
  if (separator == std::string_view::npos) return {{}, name};
  return {name.substr(0, separator), name.substr(separator + 1)};
}

// Expat 2.6 holds back a large token's end, and so do builds of 2.5 that took it as a fix. Whether
// the library has it is known only when the program runs: an update can bring it to a program
// that was built without it.
using SetDeferral = XML_Bool (*)(XML_Parser, XML_Bool);
SetDeferral reparseDeferralSwitch() {
  static const auto found =
      reinterpret_cast<SetDeferral>(dlsym(RTLD_DEFAULT, "XML_SetReparseDeferralEnabled"));
  return found;
}

XmppStanzaParser& self(void* userData) {
  return *static_cast<XmppStanzaParser*>(userData);
}

}  // namespace

XmppStanzaParser::XmppStanzaParser()
    : parser_(XML_ParserCreateNS("UTF-8", kNamespaceSeparator), XML_ParserFree) {
  XML_Parser parser = parser_.get();
  if (!parser) throw std::bad_alloc();
  // Otherwise the end of a stanza can be held back until more bytes come, and none may.
  if (const SetDeferral setDeferral = reparseDeferralSwitch()) setDeferral(parser, XML_FALSE);
  XML_SetUserData(parser, this);
  XML_SetElementHandler(
      parser,
      [](void* data, const char* name, const char** attributes) {
        self(data).startElement(name, attributes);
      },
      [](void* data, const char*) { self(data).endElement(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const char* text, int length) {
    self(data).addText({text, static_cast<size_t>(length)});
  });
  XML_SetStartDoctypeDeclHandler(parser,
                                 [](void* data, const char*, const char*, const char*, int) {
                                   XML_StopParser(self(data).parser_.get(), XML_FALSE);
                                 });
}

XmppStanzaParser::Parsed XmppStanzaParser::Parse(std::string_view bytes) {
  unfinishedBytes_ += bytes.size();
  parsed_.malformed = unfinishedBytes_ > kMaxStanzaBytes ||
                      XML_Parse(parser_.get(), bytes.data(), static_cast<int>(bytes.size()),
                                XML_FALSE) != XML_STATUS_OK;
  return std::exchange(parsed_, {});
}

void XmppStanzaParser::startElement(const char* name, const char** attributes) {
  if (++depth_ > kMaxDepth) return;
  XmlElement element(splitName(name));
  for (size_t i = 0; attributes[i] && i < 2 * kMaxAttributes; i += 2)
    if (splitName(attributes[i]).ns.empty()) element.SetAttr(attributes[i], attributes[i + 1]);
  if (depth_ == 1)
    parsed_.header = std::move(element);
  else
    open_.push_back(std::move(element));
}

void XmppStanzaParser::endElement() {
  if (depth_-- > kMaxDepth) return;
  if (open_.empty()) {
    parsed_.ended = true;
    return;
  }
  XmlElement element = std::move(open_.back());
  open_.pop_back();
  if (!open_.empty()) {
    open_.back().AddElement(std::move(element));
    return;
  }
  parsed_.stanzas.push_back(std::move(element));
  unfinishedBytes_ = 0;
}

void XmppStanzaParser::addText(std::string_view text) {
  if (!open_.empty() && depth_ <= kMaxDepth) open_.back().AddText(text);
}

}  // namespace zerb::p2p
