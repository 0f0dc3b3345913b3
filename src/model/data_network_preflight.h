// The check, before a session starts, that a data network can be used at all. Main thread only.
#pragma once

#include <QString>

#include "platform/timer.h"
#include "platform/url_loader.h"

namespace zerb {

// A probe has shown that the network works; none is sent again.
inline bool gNetConnectionTested = false;

class DataNetworkPreflight {
 public:
  // True: start now. False: exactly one of notification::kDataNetworkOK and kDataNetworkNotOK
  // follows from the event loop, unless this object is destroyed first.
  bool testDataNetwork(const QString& host);

  // Whether a connection to there could be tried. It opens none and looks no name up.
  static bool checkStreamsToHostNamed(const QString& host, int port);

 private:
  platform::UrlLoader probe_;
  platform::Timer answerWithoutProbe_;
};

}  // namespace zerb
