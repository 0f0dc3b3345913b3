// Fast-path output: screen updates behind minimal headers (MS-RDPBCGR 2.2.9.1.2).
#pragma once

#include "rdp/graphics/bulk.h"
#include "rdp/graphics/screen_updates.h"

namespace zerb::rdpcore {

// Decompresses updates, joins their fragments and hands them to the graphics pipeline.
class FastPathUpdates {
 public:
  // Both must outlive this object.
  FastPathUpdates(BulkContext& bulk, gdi::ScreenUpdates& screen) : bulk_(bulk), screen_(screen) {}

  // Takes the decrypted contents of a frame. False, with a message in the error log, when the
  // session cannot go on.
  [[nodiscard]] bool receive(ByteReader in);

 private:
  bool receiveFragment(uint8_t header, ByteSpan data);
  bool draw(uint8_t code, ByteReader update);

  BulkContext& bulk_;
  gdi::ScreenUpdates& screen_;
  Bytes fragments_;
  bool joining_ = false;
};

}  // namespace zerb::rdpcore
