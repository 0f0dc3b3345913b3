// A broker's XML, read as the reply to every request.
#include "base/bytes.h"
#include "broker/view_replies.h"

using namespace zerb::broker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zerb::asText({data, size});
  // Works on the raw text, so it runs before the parse and also sees input that is not XML.
  view_format_str(text);
  const std::optional<XmlElement> document = view_xml_parse(text);
  if (!document) return 0;
  const XmlElement& broker = (*document)["broker"];
  // Each reader gets the same element, so most of them meet a reply without the parts they look
  // for.
  brokerMajorVersion(broker);
  readConfiguration(broker);
  readDisclaimerReply(broker);
  readSecurIdReply(broker);
  readPasswordReply(broker);
  readTunnelInfo(broker);
  readDesktops(broker);
  readDesktopConnection(broker);
  return 0;
}
