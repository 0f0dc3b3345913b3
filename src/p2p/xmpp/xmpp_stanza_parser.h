// Cuts an XMPP stream into its stanzas, whatever pieces it arrives in.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "p2p/xmpp/xml_element.h"

struct XML_ParserStruct;

namespace zerb::p2p {

// For one stream: a restart needs a new parser. A document type declaration, or more than 1 MiB
// without the end of a stanza, is malformed. Elements nested over 32 deep are left out, as are
// attributes beyond the 64th, so that a stranger's odd stanza cannot end the stream.
class XmppStanzaParser {
 public:
  struct Parsed {
    std::optional<XmlElement> header;  // the stream's opening tag
    std::vector<XmlElement> stanzas;
    bool ended = false;      // after the stanzas came the closing tag
    bool malformed = false;  // after the stanzas came something unacceptable; this is final
  };

  XmppStanzaParser();
  XmppStanzaParser(const XmppStanzaParser&) = delete;
  XmppStanzaParser& operator=(const XmppStanzaParser&) = delete;

  // What these bytes complete.
  Parsed Parse(std::string_view bytes);

 private:
  void startElement(const char* name, const char** attributes);
  void endElement();
  void addText(std::string_view text);

  std::unique_ptr<XML_ParserStruct, void (*)(XML_ParserStruct*)> parser_;
  Parsed parsed_;
  std::vector<XmlElement> open_;  // the unfinished stanza and its unfinished descendants
  size_t depth_ = 0;
  size_t unfinishedBytes_ = 0;
};

}  // namespace zerb::p2p
