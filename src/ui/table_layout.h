// Where a table's rows lie. Plain arithmetic, with a binary search from a height to a row. Internal
// to the kit.
#pragma once

#include <optional>
#include <vector>

#include "ui/table_view.h"

namespace zerb::ui {

class TableLayout {
 public:
  // Asks the source for the number and the heights of its rows.
  void measure(TableSource* source, int standardHeight);
  // Sections are placed in order, each below the one before.
  void placeSection(int section, int top) {
    sections_[static_cast<std::size_t>(section)].top = top;
  }

  int sectionCount() const { return static_cast<int>(sections_.size()); }
  // 0 for a section that does not exist.
  int rowCount(int section) const;
  int sectionHeight(int section) const { return at(section).edges.back(); }
  bool contains(IndexPath path) const { return path.row >= 0 && path.row < rowCount(path.section); }

  // These need a path that exists.
  int top(IndexPath path) const;
  int height(IndexPath path) const;

  // The first row whose bottom lies below `y`.
  std::optional<IndexPath> rowFrom(int y) const;
  std::optional<IndexPath> next(IndexPath path) const;
  std::optional<IndexPath> previous(IndexPath path) const;
  std::optional<IndexPath> first() const { return next({0, -1}); }
  std::optional<IndexPath> last() const { return previous({sectionCount(), 0}); }

 private:
  struct Section {
    int top = 0;
    std::vector<int> edges{0};  // the top of each row and the bottom of the last, from `top`
  };

  const Section& at(int section) const { return sections_[static_cast<std::size_t>(section)]; }

  std::vector<Section> sections_;
};

}  // namespace zerb::ui
