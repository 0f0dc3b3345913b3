/*
 * Serves two lists as one: the saved computers held here and the discovered ones held by
 * discoveredComputers(). Lookups and edits go by identifier and try the discovered list first.
 * Adding, removing or moving a saved entry ends in storeSaved, and a failure there puts the list
 * in memory back as it was.
 */
#include "model/computer_list.h"

#include <algorithm>

#include "model/connection_store.h"
#include "model/discovered_computers.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;

ConnectionList& discovered() {
  return discoveredComputers().connectionArray();
}

template <typename List>
auto findIn(List& list, const QString& guid) {
  return std::find_if(list.begin(), list.end(),
                      [&](const EntryPtr& entry) { return entry->guid() == guid; });
}

}  // namespace

ComputerList::ComputerList() {
  // Has to come before the load: it may erase the stored list, whose entries would otherwise live
  // on in memory.
  checkForLaunchAfterDelete();
  saved_ = getManualConnectionData(store_key::kSavedComputers);
}

std::vector<ComputerList::Section> ComputerList::sections() const {
  std::vector<Section> sections;
  if (!discovered().empty() || discoveredComputers().loginState() != LoginState::SignedOut) {
    sections.push_back({.discovered = true, .entries = discovered()});
  }
  if (!saved_.empty()) sections.push_back({.discovered = false, .entries = saved_});
  return sections;
}

EntryPtr ComputerList::find(const QString& guid) const {
  // Otherwise an entry without an identifier would match.
  if (guid.isEmpty()) return nullptr;
  for (const ConnectionList* list : {&std::as_const(discovered()), &saved_}) {
    if (const auto found = findIn(*list, guid); found != list->end()) return *found;
  }
  return nullptr;
}

EntryPtr ComputerList::first() const {
  if (!discovered().empty()) return discovered().front();
  return saved_.empty() ? nullptr : saved_.front();
}

bool ComputerList::add(const EntryPtr& entry) {
  // The keyring may have been unlocked since the launch.
  if (isUserDataUnreadable(store_key::kSavedComputers)) {
    // A successful read also lifts the mark that makes the store refuse to save this key. If it
    // fails again, storeSaved fails and the new entry is dropped.
    saved_ = getManualConnectionData(store_key::kSavedComputers);
  }
  entry->assignNewGuid();
  saved_.push_back(entry);
  if (storeSaved()) return true;
  saved_.pop_back();
  return false;
}

template <typename Change>
bool ComputerList::changeListOf(const QString& guid, Change change) {
  if (const auto entry = findIn(discovered(), guid); entry != discovered().end()) {
    change(discovered(), entry);
    discoveredComputers().saveConnections();
    return true;
  }
  const auto entry = findIn(saved_, guid);
  if (entry == saved_.end()) return false;
  // The copy holds the same entry pointers, so it restores membership and order, not fields edited
  // inside an entry.
  const ConnectionList before = saved_;
  change(saved_, entry);
  if (storeSaved()) return true;
  saved_ = before;
  return false;
}

bool ComputerList::remove(const QString& guid) {
  return changeListOf(guid, [](ConnectionList& list, auto entry) { list.erase(entry); });
}

bool ComputerList::move(const QString& guid, const QString& targetGuid) {
  return changeListOf(guid, [&](ConnectionList& list, auto entry) {
    const auto target = findIn(list, targetGuid);
    // The order then stays as it is, but the list is still stored and the call succeeds.
    if (target == list.end()) return;
    // In A B C D, moving A to C gives B C A D, and moving D to B gives A D B C. An entry moved to
    // itself stays put.
    if (entry < target) {
      std::rotate(entry, entry + 1, target + 1);
    } else {
      std::rotate(target, entry, entry + 1);
    }
  });
}

void ComputerList::entryChanged(const UserConnectionEntry& entry) {
  if (entry.isDiscovered()) return discoveredComputers().saveConnections();
  // Set before the attempt, so that after a failed store the edit stays in memory and the next
  // flush tries again.
  unsaved_ = true;
  flush();
}

void ComputerList::flush() {
  // An empty list holds no entry that loading could have upgraded or the user edited.
  if (unsaved_ && !saved_.empty()) storeSaved();
}

bool ComputerList::eraseAll() {
  discoveredComputers().deleteConnections();
  return EraseAllUserConnections(saved_);
}

bool ComputerList::storeSaved() {
  const bool stored = saveManualConnectionData(saved_, store_key::kSavedComputers);
  if (stored) unsaved_ = false;
  return stored;
}

}  // namespace zerb
