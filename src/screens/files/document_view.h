// Shows the content of a local file.
#pragma once

#include <QString>

class QWidget;

namespace zerb::files {

// A view of the file's text, picture or PDF pages, or else a note that there is no preview. The
// caller owns it.
QWidget* makeDocumentView(const QString& path);

}  // namespace zerb::files
