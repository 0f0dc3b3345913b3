/*
 * Joins relative paths to two base folders fixed when the tests are compiled.
 */
#include "support/paths.h"

namespace zerb::test {

std::string sourcePath(const std::string& relative) {
  return SOURCE_DIR "/" + relative;
}

std::string buildPath(const std::string& relative) {
  return BINARY_DIR "/" + relative;
}

}  // namespace zerb::test
