// Printing on this device, through the desktop's print dialog, which can also write a PDF file.
// Each call shows the dialog, in place of one that is still open, and returns it at once; it
// deletes itself when it has been answered.
#pragma once

#include <QImage>
#include <QString>
#include <memory>

class QDialog;
class QPdfDocument;
class QWidget;

namespace zerb::LocalFileManager {

// Null for a file that is not printable, and, after telling the user, for one that cannot be read.
QDialog* printFile(const QString& path, const QString& jobName);

QDialog* printPdfData(std::shared_ptr<QPdfDocument> document, const QString& jobName);
// On its side when it is wider than tall.
QDialog* printUIImage(const QImage& image, const QString& jobName);
// The view as it looks now.
QDialog* printUIView(QWidget& view, const QString& jobName);
QDialog* printHtml(const QString& html, const QString& jobName);
QDialog* printString(const QString& text, const QString& jobName);

}  // namespace zerb::LocalFileManager
