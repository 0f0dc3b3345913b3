// The pictures and texts that stand for a computer's kind and state.
#pragma once

#include "model/user_connection_entry.h"
#include "ui/image.h"

namespace zerb {

// "Remote Desktop (RDP)" and so on.
QString kindTitle(ConnectionKind kind);

// For the head of the editor.
ui::Image kindLogo(ConnectionKind kind);

// For a row of the list, and for the tablet's summary.
ui::Image listIcon(const UserConnectionEntry& entry);
ui::Image summaryPicture(const UserConnectionEntry& entry);

// "In use by NAME" when another device has a session on the computer; otherwise empty.
QString inUseText(const UserConnectionEntry& entry);

}  // namespace zerb
