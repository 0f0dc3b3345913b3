// Plain pages: a centred column of labels and controls.
#pragma once

#include <QVBoxLayout>

#include "ui/controls.h"
#include "ui/scroll_view.h"

namespace zerb {

// A page that scrolls when its column does not fit.
class ColumnPage : public ui::ScrollView {
 public:
  explicit ColumnPage(int maxWidth = ui::theme::kReadableWidth);

  QVBoxLayout& column() { return *column_; }

  // Each adds something centred to the column.
  ui::Label* addHeading(const QString& text, ui::theme::TextStyle style);
  ui::Label* addCaption(const QString& text);
  ui::ImageView* addPicture(const ui::Image& image);

 private:
  QVBoxLayout* column_;
};

// Makes `content` fill `view`, below the bar if there is one.
void fillView(QWidget* view, QWidget* content, QWidget* bar = nullptr);

}  // namespace zerb
