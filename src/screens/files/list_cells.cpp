#include "screens/files/list_cells.h"

#include <QBuffer>
#include <QImageReader>

#include "agent/virtual_channel_handler.h"
#include "model/local_file_manager.h"
#include "platform/strings.h"
#include "ui/theme.h"

namespace zerb::files {
namespace {

using ui::TableCell;

constexpr int kHeadingHeight = 30;
constexpr int kIconSide = 32;
constexpr int kLargestIconSide = 512;

QString shownText(const RowText& value) {
  if (value.text) return QString::fromStdString(*value.text);
  return value.isNull ? "NULL URL!" : "n/a";
}

// Null while the icon is on its way, and when it is no picture.
ui::Image remoteIcon(int32_t iconId) {
  const std::string_view bytes = asText(VirtualChannelHandler::sharedInstance().icon(iconId));
  QBuffer buffer;
  buffer.setData(bytes.data(), static_cast<int>(bytes.size()));
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || std::max(size.width(), size.height()) > kLargestIconSide) return {};
  QImage icon = reader.read();
  if (icon.isNull()) return {};
  icon.setDevicePixelRatio(std::max(icon.width(), icon.height()) / qreal{kIconSide});
  return ui::Image(icon);
}

ui::Image iconOr(const ui::Image& icon, const ui::Image& fallback) {
  return icon.isNull() ? fallback : icon;
}

std::unique_ptr<TableCell> makeHeadingCell(const QString& text) {
  auto cell = std::make_unique<TableCell>(TableCell::Style::Default, text);
  cell->setSelectable(false);
  cell->setTextColor(ui::theme::kSecondaryText);
  cell->setTextFont(ui::theme::font(14, QFont::DemiBold));
  QPalette palette = cell->palette();
  palette.setColor(QPalette::Window, ui::theme::kFill);
  cell->setPalette(palette);
  cell->setAutoFillBackground(true);
  return cell;
}

}  // namespace

int heightOfRow(const ListRow& row) {
  return row.type == ListRow::kHeading ? kHeadingHeight : 0;
}

ui::Image fileKindImage(const QString& name) {
  using namespace LocalFileManager;
  static constexpr std::pair<bool (*)(const QString&), const char*> kKinds[] = {
      {isSupportedConnectionExtension, "file_connection.png"},
      {isSupportedImageExtension, "file_image.png"},
      {isSupportedDocumentExtension, "file_document.png"},
      {isSupportedAudioExtension, "file_audio.png"},
      {isSupportedVideoExtension, "file_video.png"},
      {isPlainTextExtension, "file_text.png"},
  };
  for (const auto& [isOfKind, picture] : kKinds)
    if (isOfKind(name)) return ui::Image::named(picture);
  return ui::Image::named("file_other.png");
}

std::unique_ptr<TableCell> makeWindowCell(const ListRow& row) {
  const QString title = QString::fromStdString(row.windowTitle);
  if (row.type == ListRow::kHeading) return makeHeadingCell(title);
  auto cell = std::make_unique<TableCell>(TableCell::Style::Default, title);
  cell->setImage(iconOr(row.iconId == ListRow::kNoIcon ? ui::Image() : remoteIcon(row.iconId),
                        ui::Image::named("blank32x32.png")));
  return cell;
}

std::unique_ptr<TableCell> makePageCell(const ListRow& row) {
  if (row.type == ListRow::kHeading) return makeHeadingCell(shownText(row.title));
  auto cell = std::make_unique<TableCell>(TableCell::Style::Default, shownText(row.title));
  const bool isFolder = row.type == ListRow::kFolder;
  cell->setImage(ui::Image::named(isFolder ? "file_folder.png" : "file_page.png"));
  if (isFolder) cell->setAccessory(TableCell::Accessory::Disclosure);
  return cell;
}

std::unique_ptr<TableCell> makeFileCell(const ListRow& row, bool offersOptions) {
  const QString name = shownText(row.name);
  if (row.type == ListRow::kHeading) return makeHeadingCell(name);
  auto cell = std::make_unique<TableCell>(TableCell::Style::Subtitle, name);
  if (row.streamable) cell->setDetailText(localized("VIDEO_BOOST_ENABLED_TEXT"));
  cell->setDetailTextColor(ui::theme::kAccent);

  const bool isFile = row.type == ListRow::kFile;
  cell->setImage(iconOr(row.iconId > 0 ? remoteIcon(row.iconId) : ui::Image(),
                        isFile ? fileKindImage(name) : ui::Image::named("file_folder.png")));
  if (!isFile)
    cell->setAccessory(TableCell::Accessory::Disclosure);
  else if (offersOptions)
    cell->setAccessory(TableCell::Accessory::DetailButton);
  return cell;
}

}  // namespace zerb::files
