// What the session screen asks of the peer-to-peer link and of help. The application sets these at
// launch. Main thread only.
#pragma once

#include <QString>
#include <functional>

#include "ui/view_controller.h"

namespace zerb {

struct SessionHooks {
  // The error that broke the peer-to-peer link, reported once; empty when there was none.
  std::function<QString()> takePeerError = [] { return QString(); };
  // Whether the agent's channel is open over the peer-to-peer link.
  std::function<bool()> isVCZerbbConnected = [] { return false; };
  // Makes the help table. `done` is given when it is presented modally, and closes it.
  std::function<ui::ViewControllerPtr(ui::Action done)> makeHelpTable;
};

inline SessionHooks gSessionHooks;

}  // namespace zerb
