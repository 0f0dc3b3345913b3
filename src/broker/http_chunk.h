// HTTP's chunked transfer coding, for reply bodies and for the tunnel.
#pragma once

#include "base/bytes.h"

namespace zerb::broker {

struct HttpChunk {
  enum class State { Incomplete, Complete, Malformed };

  State state = State::Incomplete;
  ByteSpan data;      // empty for the last chunk
  size_t length = 0;  // bytes taken; for the last chunk only its size line
};

// Parses the chunk at the start of `received`. One that is larger than `maxSize` is malformed.
HttpChunk parseHttpChunk(ByteSpan received, size_t maxSize);

}  // namespace zerb::broker
