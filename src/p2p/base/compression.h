// The two directions of a compressed connection. Each is one zlib stream for its whole life.
#pragma once

#include <memory>
#include <optional>

#include "base/bytes.h"

struct z_stream_s;

namespace zerb::p2p {

class Compressor {
 public:
  Compressor();
  ~Compressor();

  // The result ends in a sync flush, so the peer can inflate all of it at once. It may be longer
  // than the input. After a failure the stream is unusable.
  std::optional<Bytes> CompressData(ByteSpan input);

 private:
  std::unique_ptr<z_stream_s> stream_;
};

// Gives its output a piece at a time, so a small input cannot demand a large buffer.
class Decompressor {
 public:
  Decompressor();
  ~Decompressor();

  // Only once DecompressData has given an empty piece.
  void setInput(ByteSpan input);
  // The next piece of at most 1 MiB, valid until the next call; empty when the input is used up.
  // Nothing when the stream is corrupt, which is final.
  std::optional<ByteSpan> DecompressData();

 private:
  std::unique_ptr<z_stream_s> stream_;
  Bytes input_;
  Bytes output_;
};

}  // namespace zerb::p2p
