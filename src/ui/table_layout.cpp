/*
 * Turns row heights into running edges per section, from which positions, heights and the row at a
 * given `y` are read; measure() resets the section tops, so placeSection() must follow before
 * positions mean anything.
 */
#include "ui/table_layout.h"

#include <algorithm>

namespace zerb::ui {

void TableLayout::measure(TableSource* source, int standardHeight) {
  // Built aside, because the source may call back while it is asked: until the move below, queries
  // still see the old sections.
  std::vector<Section> sections;
  for (int section = 0, count = source ? source->numberOfSections() : 0; section < count;
       ++section) {
    std::vector<int>& edges = sections.emplace_back().edges;
    for (int row = 0, rows = source->numberOfRowsInSection(section); row < rows; ++row) {
      const int own = source->heightForRow({section, row});
      // With a standard height of 44, own heights of 0, 60 and 0 give the edges 0, 44, 104, 148.
      edges.push_back(edges.back() + (own > 0 ? own : standardHeight));
    }
  }
  sections_ = std::move(sections);
}

int TableLayout::rowCount(int section) const {
  return section >= 0 && section < sectionCount() ? static_cast<int>(at(section).edges.size()) - 1
                                                  : 0;
}

int TableLayout::top(IndexPath path) const {
  return at(path.section).top + at(path.section).edges[static_cast<std::size_t>(path.row)];
}

int TableLayout::height(IndexPath path) const {
  return top({path.section, path.row + 1}) - top(path);
}

std::optional<IndexPath> TableLayout::rowFrom(int y) const {
  for (int index = 0; index < sectionCount(); ++index) {
    const Section& section = at(index);
    // The search leaves out the top edge, so a `y` in the header above gives the section's first
    // row. One exactly on a bottom edge gives the row after it, and empty sections are passed
    // over.
    const auto bottom =
        std::upper_bound(section.edges.begin() + 1, section.edges.end(), y - section.top);
    if (bottom != section.edges.end())
      return IndexPath{index, static_cast<int>(bottom - section.edges.begin()) - 1};
  }
  return std::nullopt;
}

std::optional<IndexPath> TableLayout::next(IndexPath path) const {
  for (++path.row; path.section < sectionCount(); path = {path.section + 1, 0}) {
    if (contains(path)) return path;
  }
  return std::nullopt;
}

std::optional<IndexPath> TableLayout::previous(IndexPath path) const {
  // The start need not exist: last() begins one section past the end, and contains() turns that
  // down.
  for (--path.row; path.section >= 0; path = {path.section - 1, rowCount(path.section - 1) - 1}) {
    if (contains(path)) return path;
  }
  return std::nullopt;
}

}  // namespace zerb::ui
