#include "p2p/base/compression.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>

namespace zerb::p2p {
namespace {

constexpr size_t kInputPiece = 1000;
constexpr size_t kLargestOutputPiece = 1024 * 1024;

}  // namespace

// If setting a stream up fails, zlib refuses every later call on it, and that is reported.
Compressor::Compressor() : stream_(std::make_unique<z_stream>()) {
  deflateInit(stream_.get(), Z_DEFAULT_COMPRESSION);
}

Compressor::~Compressor() {
  deflateEnd(stream_.get());
}

std::optional<Bytes> Compressor::CompressData(ByteSpan input) {
  Bytes output;
  // Far more than a piece can grow to, so one call always finishes it.
  std::array<uint8_t, 2 * kInputPiece> room;
  for (ByteReader in(input); !in.empty();) {
    const ByteSpan piece = in.bytes(std::min(in.remaining(), kInputPiece));
    stream_->next_in = piece.data();
    stream_->avail_in = static_cast<uInt>(piece.size());
    stream_->next_out = room.data();
    stream_->avail_out = room.size();
    if (deflate(stream_.get(), Z_SYNC_FLUSH) != Z_OK || stream_->avail_out == 0)
      return std::nullopt;
    append(output, std::span(room).first(room.size() - stream_->avail_out));
  }
  return output;
}

Decompressor::Decompressor() : stream_(std::make_unique<z_stream>()), output_(kLargestOutputPiece) {
  inflateInit(stream_.get());
}

Decompressor::~Decompressor() {
  inflateEnd(stream_.get());
}

void Decompressor::setInput(ByteSpan input) {
  input_.assign(input.begin(), input.end());
  stream_->next_in = input_.data();
  stream_->avail_in = static_cast<uInt>(input_.size());
}

std::optional<ByteSpan> Decompressor::DecompressData() {
  stream_->next_out = output_.data();
  stream_->avail_out = static_cast<uInt>(output_.size());
  const int result = inflate(stream_.get(), Z_SYNC_FLUSH);
  const ByteSpan piece = ByteSpan(output_).first(output_.size() - stream_->avail_out);
  // What came before a fault is good; zlib reports the fault again at the next call.
  if (!piece.empty()) return piece;
  const bool usedUp = stream_->avail_in == 0;
  if (usedUp && (result == Z_OK || result == Z_BUF_ERROR || result == Z_STREAM_END)) return piece;
  return std::nullopt;
}

}  // namespace zerb::p2p
