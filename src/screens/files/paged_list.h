// The rows of one list, with the folder that they belong to and the place at which the agent
// continues when the list is too long for one reply.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "agent/agent_replies.h"

namespace zerb {

class PagedList {
 public:
  int size() const { return static_cast<int>(rows_.size()); }
  const ListRow& at(int row) const { return rows_.at(static_cast<size_t>(row)); }
  const std::optional<std::string>& baseFolder() const { return header_.baseFolder; }
  // The row's whole path on the remote computer; none for a row without a tag.
  std::optional<std::string> getTag(const ListRow& row) const;

  // For a list that is nothing but rows.
  void setRows(std::vector<ListRow> rows, ListRow header = {});
  // Takes a reply made of a header row, rows and perhaps a tail row. The rows are appended when a
  // page was asked for, and otherwise replace the list. False when the agent refused; the rows
  // then stay.
  bool takeReply(std::vector<ListRow> reply);

  // True, once for each page, when showing `row` means that the next page will be wanted soon.
  bool claimNextPage(int row);
  // Returns the path from which the agent continues, and takes the next reply for that page.
  std::optional<std::string> beginNextPage();

 private:
  std::vector<ListRow> rows_;
  ListRow header_;
  std::optional<ListRow> tail_;
  bool pullingMore_ = false;
  bool pageOutstanding_ = false;
};

}  // namespace zerb
