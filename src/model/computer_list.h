// The computers that the user can open: those saved by hand, which this owns, and the discovered
// ones. Every change is stored at once. Main thread only.
#pragma once

#include <vector>

#include "model/user_connection_entry.h"

namespace zerb {

class ComputerList {
 public:
  struct Section {
    bool discovered = false;
    ConnectionList entries;
  };

  // Loads the saved computers.
  ComputerList();

  const ConnectionList& saved() const { return saved_; }

  // What there is to show at this moment: the discovered computers, if there are any or the user
  // is not signed out, and then the saved ones, if there are any.
  std::vector<Section> sections() const;

  // Null when neither list has that identifier, or any entry at all.
  EntryPtr find(const QString& guid) const;
  EntryPtr first() const;

  // A change to the saved list that cannot be stored is taken back, and gives false.
  bool add(const EntryPtr& entry);
  bool remove(const QString& guid);
  // Moves an entry to the place that another one of the same list has now.
  bool move(const QString& guid, const QString& targetGuid);

  // Stores the list that holds an entry which was edited in place.
  void entryChanged(const UserConnectionEntry& entry);
  // Stores the saved list if it has entries and may differ from what is stored.
  void flush();

  // Erases the saved computers and all passwords, also those entered for discovered computers.
  bool eraseAll();

 private:
  template <typename Change>
  bool changeListOf(const QString& guid, Change change);
  bool storeSaved();

  ConnectionList saved_;
  bool unsaved_ = true;  // Loading may have upgraded entries.
};

}  // namespace zerb
