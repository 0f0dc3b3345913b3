/*
 * Each loader checks the extension before it opens the file, so a caller can try them in turn at
 * little cost. Failure is the empty value of the return type: nullopt, a null image or a null
 * pointer.
 */
#include "screens/files/document_loading.h"

#include <QImageReader>
#include <QPdfDocument>
#include <QStringDecoder>

#include "model/local_file_manager.h"
#include "platform/files.h"

namespace zerb::files {

std::optional<QString> loadText(const QString& path) {
  if (!LocalFileManager::isPlainTextExtension(path)) return std::nullopt;
  const platform::ReadResult file = platform::readWholeFile(path);
  if (!file.found()) return std::nullopt;
  QStringDecoder decode(
      QStringConverter::encodingForData(file.data).value_or(QStringConverter::Utf8));
  return QString(decode(file.data));
}

QImage loadPicture(const QString& path) {
  if (!LocalFileManager::isSupportedImageExtension(path)) return {};
  QImageReader reader(path);
  // The reader ignores the orientation in the picture's metadata unless told to apply it.
  reader.setAutoTransform(true);
  return reader.read();
}

std::shared_ptr<QPdfDocument> loadPdf(const QString& path) {
  if (!path.endsWith(".pdf", Qt::CaseInsensitive)) return nullptr;
  auto document = std::make_shared<QPdfDocument>();
  // A document without pages counts as a failure, so callers have at least one page to lay out.
  if (document->load(path) != QPdfDocument::Error::None || document->pageCount() == 0)
    return nullptr;
  return document;
}

}  // namespace zerb::files
