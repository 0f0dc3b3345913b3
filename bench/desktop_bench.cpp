/*
 * Times the bridge's source copy of one 1920x1080 frame of 16-bit pixels and reports it as a
 * multiple of a memcpy of the same 4,147,200 bytes.
 */
#include <vector>

#include "desktop/drawing_bridge.h"
#include "figure.h"

int main() {
  using namespace zerb;
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1080;
  const ScopedSurface surface(kWidth, kHeight);
  const std::vector<uint16_t> frame(kWidth * kHeight, 0x1234);

  const double copy = bench::secondsPerCall([&] {
    cWrapperBitBltSrcCopy({0, 0, kWidth, kHeight}, {frame, kWidth, kHeight});
  });
  bench::reportAtMost("bridge-source-copy/memcpy",
                      copy / bench::memcpySeconds(frame.size() * sizeof(uint16_t)), 1.5);
}
