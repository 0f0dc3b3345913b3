// What the lists and the preview screen do to a file of this device. Each action holds on to the
// path that it was given, so a list may reload while a question is up.
#pragma once

#include <QString>
#include <functional>

#include "model/file_browser_helper.h"
#include "ui/view_controller.h"

namespace zerb::files {

// Counts a usage event, and again with the lower-cased extension of `path` appended.
void countFileEvent(const QString& name, const QString& path);
// An alert with one button. Both arguments are string keys.
void showNotice(const QString& titleKey, const QString& messageKey);

// Told the file's new path, or an empty one after it was deleted.
using FileChanged = std::function<void(const QString& newPath)>;

// Counts and carries out delete, rename, e-mail, print, open in or open connection. Of the other
// options, preview and play are only counted, since they are the screen's own business.
void performLocalOption(ui::ViewController& screen, FileOption option, const QString& path,
                        FileChanged changed);

void emailOrExplain(const QString& path);
void openConnectionFile(ui::ViewController& screen, const QString& path);

}  // namespace zerb::files
