// How the rows of the file lists look.
#pragma once

#include <memory>

#include "agent/agent_replies.h"
#include "ui/table_cell.h"

namespace zerb::files {

int heightOfRow(const ListRow& row);

// An open window of the remote computer.
std::unique_ptr<ui::TableCell> makeWindowCell(const ListRow& row);
// A bookmark, a bookmark folder or a page of the history.
std::unique_ptr<ui::TableCell> makePageCell(const ListRow& row);
// A file, a folder or a program. With `offersOptions`, a file gets the detail button.
std::unique_ptr<ui::TableCell> makeFileCell(const ListRow& row, bool offersOptions);

// The picture of a file that has no icon of its own, by the kind that its name suggests.
ui::Image fileKindImage(const QString& name);

}  // namespace zerb::files
