// A tunnel server's frames: first as they are, then with each line wrapped as a chunk, which keeps
// a changed frame from being thrown out for its chunk size.
#include "base/text.h"
#include "broker/tunnel_protocol.h"

using namespace zerb;
using namespace zerb::broker;

namespace {

// Stands in for the listeners, which would bind whatever ports the input names.
struct PropertyReader : TunnelClient {
  bool handleMessage(const std::string&, const PropertyList& properties) override {
    return properties.text("portName=S").has_value() && properties.number("chanID=I").has_value();
  }
  void handleData(uint32_t, ByteSpan data) override { toBytes(data); }
  bool isBacklogged() const override { return false; }
};

void feed(std::string_view stream) {
  PropertyReader client;
  TunnelProtocol protocol("id");
  ByteQueue received;
  for (const std::string_view half :
       {stream.substr(0, stream.size() / 2), stream.substr(stream.size() / 2)}) {
    received.add(half);
    protocol.receive(received, client);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = asText({data, size});
  feed(input);
  std::string chunks;
  for (const std::string_view line : split(input, '\n')) {
    chunks += stringPrintf("%zX\r\n", line.size()).append(line).append("\r\n");
  }
  feed(chunks);
  return 0;
}
