// Where a test finds its fixtures and the programs that it starts.
#pragma once

#include <string>

namespace zerb::test {

// A path below the checkout, such as "tests/rdp/data/messages.txt".
std::string sourcePath(const std::string& relative);
// A path below the build folder: "tessaravund", or "tests/NAME" for a program of tests/tools/.
std::string buildPath(const std::string& relative);

}  // namespace zerb::test
