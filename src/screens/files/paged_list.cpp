/*
 * Assembles a list from the agent's replies, one page at a time. The caller asks claimNextPage as
 * rows appear, sends the path from beginNextPage, and hands the answer to takeReply, which then
 * appends instead of replacing.
 */
#include "screens/files/paged_list.h"

#include <iterator>
#include <utility>

namespace zerb {
namespace {

constexpr double kShareBeforeNextPage = 0.7;

}  // namespace

std::optional<std::string> PagedList::getTag(const ListRow& row) const {
  if (!row.tag) return std::nullopt;
  return header_.baseFolder.value_or("") + *row.tag;
}

void PagedList::setRows(std::vector<ListRow> rows, ListRow header) {
  *this = {};
  rows_ = std::move(rows);
  header_ = std::move(header);
}

bool PagedList::takeReply(std::vector<ListRow> reply) {
  const bool continues = std::exchange(pageOutstanding_, false);
  if (reply.empty()) return true;
  header_ = std::move(reply.front());
  reply.erase(reply.begin());

  tail_.reset();
  pullingMore_ = false;
  if (header_.status != 0) return false;
  if (!reply.empty() && reply.back().type == ListRow::kTail) {
    tail_ = std::move(reply.back());
    reply.pop_back();
  }
  if (!continues) rows_.clear();
  std::ranges::move(reply, std::back_inserter(rows_));
  return true;
}

bool PagedList::claimNextPage(int row) {
  // With 15 rows the limit is 10.5, so row 11 is the first to ask. The second test serves short
  // lists: with 2 rows the limit is 1.4, which row 1 never reaches.
  const bool nearEnd = row >= kShareBeforeNextPage * size() || row == size() - 1;
  return nearEnd && tail_ && !std::exchange(pullingMore_, true);
}

std::optional<std::string> PagedList::beginNextPage() {
  if (!tail_) return std::nullopt;
  pageOutstanding_ = true;
  return getTag(*tail_).value_or(header_.baseFolder.value_or(""));
}

}  // namespace zerb
