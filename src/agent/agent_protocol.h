// The messages of the agent channel, on which the client talks to the companion program of the
// remote computer. Every message is a header of three signed little-endian words (`nSeqNo`,
// `nCommandId`, `nDataSize`) followed by `nDataSize` bytes of body.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zerb {

// What every request carries in `nSeqNo`, except the two media requests, which are numbered.
inline constexpr std::int32_t kAgentMarker = 0x5A455242;

inline constexpr std::size_t kChannelHeaderSize = 12;
inline constexpr std::int32_t kMaxChannelBodySize = 1'000'000;

// A reply has the code of its request.
enum AgentCommand : std::int32_t {
  CLIENT_URLCHANGE = 1,
  CLIENT_REFRESH = 2,
  CLIENT_GOFORWARD = 3,
  CLIENT_GOBACK = 4,
  CLIENT_GETBOOKMARK = 7,
  CLIENT_GETHISTORY = 8,
  CLIENT_SCROLL = 9,
  CLIENT_SHOW_BROWSER = 11,
  CLIENT_SHOW_DESKTOP = 12,
  SERVER_TEXT_FOCUS = 14,
  SERVER_TEXT_BLUR = 15,
  CLIENT_FILEEXPLORE = 16,
  CLIENT_GETICON = 17,
  CLIENT_INIT = 20,
  CLIENT_GETACTIVEWINDOWS = 21,
  CLIENT_SHOWWINDOW = 22,
  CLIENT_GETSTARTMENU = 23,
  CLIENT_OPENITEM = 24,
  CLIENT_FILESEARCH = 25,
  CLIENT_GETCAPABILITIES = 33,
  CLIENT_LOGOFF = 35,
  CLIENT_GETRAWFILEINFO = 39,
  CLIENT_VIDEOPLAYBACK = 40,
  CLIENT_VIDEOSTOP = 41,
  CLIENT_GETRAWFILEDATA = 43,
  CLIENT_GETPRINTERS = 44,
  CLIENT_PRINTFILE = 45,
  CLIENT_GETTSPOLICY = 46,
  SERVER_INIT_CLIENT = 4096,
  SERVER_DESTROY_CLIENT = 4097,
  SERVER_CURRENT_URL = 4098,
  SERVER_PROGRESS = 4099,
  SERVER_PAGE_INFO = 4100,
  SERVER_PAGE_TITLE = 4101,
  SERVER_WINDOW_RECT = 4102,
};

// The item values of list requests. Any other value is the type of the row that was chosen.
inline constexpr int kFirstPage = 0;
inline constexpr int kNextPage = 1;
inline constexpr int kOpenItem = 2;

}  // namespace zerb
