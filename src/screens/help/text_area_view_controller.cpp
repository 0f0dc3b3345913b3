/*
 * Shows a plain text in a box at the top of a column page, under the title given to the
 * constructor.
 */
#include "screens/help/text_area_view_controller.h"

#include <QPlainTextEdit>

#include "screens/common/page_layout.h"

namespace zerb {

constexpr int kTextHeight = 200;

textAreaViewController::textAreaViewController(const QString& title, QString text)
    : text_(std::move(text)) {
  setTitle(title);
}

QWidget* textAreaViewController::loadView() {
  auto* area = new QPlainTextEdit(text_);
  area->setAccessibleName(title());
  area->setFrameShape(QFrame::NoFrame);
  // A longer text scrolls inside the box instead of making the page taller.
  area->setFixedHeight(kTextHeight);
  ui::enableTouchScrolling(area);
  auto* page = new ColumnPage;
  page->column().addWidget(area);
  page->column().addStretch();
  return page;
}

}  // namespace zerb
