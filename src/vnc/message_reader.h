// Reads a VNC server's messages and draws their rectangles through the drawing bridge.
#pragma once

#include <utility>
#include <vector>

#include "desktop/surface.h"
#include "vnc/client_messages.h"
#include "vnc/zrle_decoder.h"

namespace zerb::rfb {

class MessageReader {
 public:
  enum class Result { Update, Other, Failed };

  // `in` must outlive it.
  explicit MessageReader(ServerStream& in);

  // False, with the reason in the error log, when a zlib stream could not be opened.
  bool vncSessionInit() const;
  void setDesktop(DesktopSize desktop);

  // Handles one whole message. After Failed the stream is out of step and the session must end; a
  // fault in the message is in the error log.
  Result vnc_handle_message();

  // True once, after the first ZRLE rectangle that could not be decoded although its zlib stream
  // was sound. The session then asks for the other encodings and for the whole desktop. ZRLE that
  // is still on its way is read and drawn where it decodes, and where it does not, it is forgiven.
  // The session gets over such a fault, so it stays out of the error log.
  bool takeZrleFailure() { return std::exchange(zrleFailed_, false); }

 private:
  bool readUpdate();
  bool readRectangle();
  bool isOnDesktop(BridgeRect area) const;
  bool vncCopyArea(BridgeRect area);
  bool readRaw(BridgeRect area);
  bool readRre(BridgeRect area);
  bool readHextile(BridgeRect area);
  bool vncZlibDec(BridgeRect area);
  bool readZrle(BridgeRect area);

  PixelBlock workspace(int width, int height);
  template <typename Decoder>
  bool drawInBands(BridgeRect area, int bandHeight, Decoder decode);

  ServerStream& in_;
  DesktopSize desktop_;
  ZrleDecoder zrle_;
  BlockInflater zlib_;
  std::vector<Pixel> pixels_;
  bool lastTypeKnown_ = false;
  bool zrleLeftOut_ = false;
  bool zrleFailed_ = false;
};

}  // namespace zerb::rfb
