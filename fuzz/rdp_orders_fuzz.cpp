// Drawing orders and their caches. The first byte chooses the session's depth.
#include "rdp/graphics/screen_updates.h"

using namespace zerb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::array kDepths{16, 8, 15, 24};
  constexpr size_t kOrderCount = 100;
  ByteReader in(ByteSpan(data, size));
  const ScopedSurface surface(64, 48);
  gdi::ScreenUpdates screen;
  screen.activate(kDepths[in.u8() % kDepths.size()]);
  std::ignore = screen.readOrders(in, kOrderCount);
  return 0;
}
