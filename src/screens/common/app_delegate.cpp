/*
 * Holds the installed delegate, with a do-nothing one in its place, so callers need no null check.
 */
#include "screens/common/app_delegate.h"

namespace zerb {
namespace {

AppDelegate* gAppDelegate = nullptr;

}  // namespace

AppDelegate& appDelegate() {
  static AppDelegate nobody;
  return gAppDelegate ? *gAppDelegate : nobody;
}

void setAppDelegate(AppDelegate* delegate) {
  gAppDelegate = delegate;
}

}  // namespace zerb
