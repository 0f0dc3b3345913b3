#include "vnc/block_inflater.h"

#include <array>

#include "desktop/error_log.h"

namespace zerb::rfb {

BlockInflater::BlockInflater(ServerStream& in, const char* name)
    : in_(in), name_(name), ok_(inflateInit(&stream_) == Z_OK) {}

BlockInflater::~BlockInflater() {
  inflateEnd(&stream_);
}

void BlockInflater::beginBlock() {
  unread_ = in_.take(4).u32be();
  stream_.avail_in = 0;
  ok_ = ok_ && in_.ok();
}

bool BlockInflater::fetchInput() {
  if (unread_ == 0) return false;
  const ByteSpan input = in_.takeSome(unread_);
  stream_.next_in = const_cast<Bytef*>(input.data());
  stream_.avail_in = static_cast<uInt>(input.size());
  unread_ -= stream_.avail_in;
  ok_ = in_.ok();
  return ok_;
}

size_t BlockInflater::read(MutableByteSpan out) {
  stream_.next_out = out.data();
  stream_.avail_out = static_cast<uInt>(out.size());
  while (ok_ && !streamEnded_ && stream_.avail_out > 0) {
    const int result = inflate(&stream_, Z_SYNC_FLUSH);
    if (result == Z_STREAM_END) {
      streamEnded_ = true;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      client_err_printf("VNC: %s Inflate Error: %d\n", name_, result);
      ok_ = false;
    } else if (stream_.avail_out > 0 && stream_.avail_in == 0 && !fetchInput()) {
      break;
    }
  }
  return out.size() - stream_.avail_out;
}

bool BlockInflater::endBlock() {
  std::array<uint8_t, 1024> surplus;
  while (read(surplus) == surplus.size()) {
  }
  ok_ = ok_ && in_.skip(unread_);
  return ok_;
}

}  // namespace zerb::rfb
