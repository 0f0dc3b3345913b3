// The agent's replies as records, and the parsers that make them from a message's body. A body of
// the wrong shape gives no record, or an empty list; a member of the wrong type counts as missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace zerb {

// A text that a row shows. The agent can leave it out or send null, and a list tells the two apart.
struct RowText {
  std::optional<std::string> text;
  bool isNull = false;
};

// One element of a list of files, programs, windows, bookmarks or pages. The device's own files
// are listed in the same form.
struct ListRow {
  enum Type { kTail = 1, kFile = 2, kFolder = 3, kPage = 9, kHeading = 10 };
  static constexpr int kNoIcon = -1;

  int type = 0;                           // FT: a Type, or another value of the agent's
  std::optional<std::string> tag;         // TG: the path after the header's `baseFolder`
  RowText name;                           // FN
  bool streamable = false;                // FA
  std::int32_t iconId = 0;                // II
  std::int32_t windowId = 0;              // WI
  std::string windowTitle;                // WT
  RowText title;                          // of a page
  std::string url;                        // of a page; the path of a bookmark folder
  std::optional<std::string> baseFolder;  // BF, in the header row
  int status = 0;                         // ST, in the header row: not 0 when refused
};

struct VCRawFileInfo {
  std::int32_t transactionId = 0;
  std::int64_t dataSize = 0;
  std::int32_t chunkCount = 0;
};

struct VCRawFileData {
  std::int32_t transactionId = 0;
  std::int32_t chunkId = 0;
  ByteSpan chunkData;  // points into the message
};

// The answer to a playback request. It can name a stream only, never a file of this device.
struct MovieStream {
  bool playable = false;
  std::string url;  // the stream's path under the local video proxy
};

struct RemotePolicy {
  bool printingEnabled = false;
  bool driveMapEnabled = false;
};

namespace agent {

std::vector<ListRow> parseListRows(ByteSpan body);
std::optional<VCRawFileInfo> parseRawFileInfo(ByteSpan body);
std::optional<VCRawFileData> parseRawFileData(ByteSpan body);
MovieStream parseMovieStream(ByteSpan body);
std::vector<std::string> parsePrinterNames(ByteSpan body);
std::optional<int> parsePrintStatus(ByteSpan body);
std::optional<RemotePolicy> parsePolicy(ByteSpan body);

}  // namespace agent
}  // namespace zerb
