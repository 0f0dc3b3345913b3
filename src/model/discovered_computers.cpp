#include "model/discovered_computers.h"

namespace zerb {
namespace {

DiscoveredComputers* gController = nullptr;

}  // namespace

DiscoveredComputers& discoveredComputers() {
  static DiscoveredComputers signedOut;
  return gController ? *gController : signedOut;
}

void setDiscoveredComputers(DiscoveredComputers* controller) {
  gController = controller;
}

}  // namespace zerb
