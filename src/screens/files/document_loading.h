// Reads a local file in order to show or print it. Text, pictures and PDF can be read.
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

class QPdfDocument;

namespace zerb::files {

// Each gives nothing for a file that is of another kind, damaged or too large.

// UTF-8, unless a byte-order mark says otherwise. Markup is not interpreted.
std::optional<QString> loadText(const QString& path);
// Turned the way its camera was held.
QImage loadPicture(const QString& path);
std::shared_ptr<QPdfDocument> loadPdf(const QString& path);

}  // namespace zerb::files
