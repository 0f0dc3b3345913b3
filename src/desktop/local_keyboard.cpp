#include "desktop/local_keyboard.h"

#include <mutex>

namespace zerb {
namespace {

std::mutex gTableMutex;
std::optional<LocalKeyTable> gTable;

}  // namespace

void setLocalKeyTable(const std::optional<LocalKeyTable>& table) {
  const std::lock_guard lock(gTableMutex);
  gTable = table;
}

std::optional<LocalKeyTable> localKeyTable() {
  const std::lock_guard lock(gTableMutex);
  return gTable;
}

}  // namespace zerb
