// One zlib stream that lasts a whole session and arrives cut into blocks, one for each rectangle.
// A block is inflated as it comes in, so its announced length never decides an allocation.
#pragma once

#include <zlib.h>

#include "vnc/server_stream.h"

namespace zerb::rfb {

class BlockInflater {
 public:
  // `name` stands for the encoding in the error log.
  BlockInflater(ServerStream& in, const char* name);
  ~BlockInflater();
  BlockInflater(const BlockInflater&) = delete;
  BlockInflater& operator=(const BlockInflater&) = delete;

  // False when the stream could not be opened, and after any failure.
  bool ok() const { return ok_; }

  // Reads the next block's length. Until `endBlock`, nothing else may read from the server.
  void beginBlock();
  // Fills `out` and returns how many bytes that took: fewer at the block's end or on failure.
  size_t read(MutableByteSpan out);
  // Runs the rest of the block through the stream, which keeps it in step, and returns `ok()`.
  bool endBlock();

 private:
  bool fetchInput();

  ServerStream& in_;
  const char* name_;
  z_stream stream_{};
  uint32_t unread_ = 0;
  bool ok_;
  bool streamEnded_ = false;
};

}  // namespace zerb::rfb
