#include "screens/files/local_printing.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include "base/log.h"
#include "model/local_file_manager.h"
#include "screens/files/document_loading.h"
#include "screens/files/file_actions.h"
#include "ui/window.h"

namespace zerb::LocalFileManager {
namespace {

constexpr int kDotsPerInch = 300;
constexpr int kTextPointSize = 10;
constexpr qreal kMarkupMarginPoints = 72;

using PrintJob = std::function<void(QPrinter&)>;

std::shared_ptr<QPrinter> makePrinter(const QString& jobName) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setResolution(kDotsPerInch);
  printer->setDocName(jobName);
  return printer;
}

QDialog* present(const std::shared_ptr<QPrinter>& printer, PrintJob job) {
  static QPointer<QPrintDialog> shown;
  if (shown) shown->reject();
  shown = new QPrintDialog(printer.get(), ui::Window::current());
  shown->setOption(QAbstractPrintDialog::PrintPageRange);
  QObject::connect(shown, &QDialog::finished, shown, &QObject::deleteLater);
  QObject::connect(shown, &QDialog::accepted, shown, [printer, job = std::move(job)] {
    job(*printer);
    if (printer->printerState() == QPrinter::Error) logWarning("Printing could not complete");
  });
  shown->open();
  return shown;
}

QSize fittedTo(QSizeF content, const QPainter& painter) {
  return content.scaled(painter.viewport().size(), Qt::KeepAspectRatio).toSize();
}

void drawCentred(QPainter& painter, const QImage& image) {
  QRect target({}, fittedTo(image.size(), painter));
  target.moveCenter(painter.viewport().center());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
}

void printPages(QPrinter& printer, QPdfDocument& document) {
  QPainter painter(&printer);
  if (!painter.isActive()) return;
  const QPageRanges wanted = printer.pageRanges();
  bool first = true;
  for (int page = 0; page < document.pageCount(); ++page) {
    if (!wanted.isEmpty() && !wanted.contains(page + 1)) continue;
    if (!std::exchange(first, false)) printer.newPage();
    drawCentred(painter, document.render(page, fittedTo(document.pagePointSize(page), painter)));
  }
}

}  // namespace

QDialog* printFile(const QString& path, const QString& jobName) {
  if (!isFilePrintable(path)) return nullptr;
  if (auto document = files::loadPdf(path)) return printPdfData(std::move(document), jobName);
  if (const QImage image = files::loadPicture(path); !image.isNull())
    return printUIImage(image, jobName);
  if (const auto text = files::loadText(path)) return printString(*text, jobName);
  files::showNotice("CANNOT_OPEN_FILE_TITLE", "FILE_BROWSER_CANNOT_PRINT");
  return nullptr;
}

QDialog* printPdfData(std::shared_ptr<QPdfDocument> document, const QString& jobName) {
  return present(makePrinter(jobName), [document = std::move(document)](QPrinter& printer) {
    printPages(printer, *document);
  });
}

QDialog* printUIImage(const QImage& image, const QString& jobName) {
  const auto photoPrinter = makePrinter(jobName);
  if (image.width() > image.height()) photoPrinter->setPageOrientation(QPageLayout::Landscape);
  return present(photoPrinter, [image](QPrinter& printer) {
    QPainter painter(&printer);
    if (painter.isActive()) drawCentred(painter, image);
  });
}

QDialog* printUIView(QWidget& view, const QString& jobName) {
  return printUIImage(view.grab().toImage(), jobName);
}

QDialog* printHtml(const QString& html, const QString& jobName) {
  const auto markupPrinter = makePrinter(jobName);
  markupPrinter->setPageMargins(QMarginsF() + kMarkupMarginPoints, QPageLayout::Point);
  return present(markupPrinter, [html](QPrinter& printer) {
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
  });
}

QDialog* printString(const QString& text, const QString& jobName) {
  return present(makePrinter(jobName), [text](QPrinter& printer) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kTextPointSize);
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(text);
    document.print(&printer);
  });
}

}  // namespace zerb::LocalFileManager
