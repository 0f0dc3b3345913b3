// One row of a TableView.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/image.h"

namespace zerb::ui {

class Button;

// Lays out, from left to right: image, texts, content view, accessory. Text that does not fit
// wraps as far as the row's height allows and is then elided.
class TableCell : public QWidget {
  Q_OBJECT

 public:
  // Subtitle puts the detail under the text, Value at the right.
  enum class Style { Default, Subtitle, Value };
  // DetailButton is a button of its own: see TableSource::accessoryButtonTapped.
  enum class Accessory { None, Disclosure, DetailButton, Checkmark };
  // A pressed or selected row is tinted lightly, or filled with the accent colour; a cell that is
  // filled must turn its texts to theme::kOnAccent, in setHighlighted() and setSelected().
  enum class SelectionStyle { Tinted, Filled };

  explicit TableCell(Style style = Style::Default, const QString& text = {},
                     const QString& detailText = {});

  QString text() const { return text_; }
  void setText(const QString& text);
  QString detailText() const { return detail_; }
  void setDetailText(const QString& text);
  Image image() const { return image_; }
  void setImage(const Image& image);
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color);
  void setDetailTextColor(const QColor& color);
  void setTextFont(const QFont& font);
  void setTextAlignment(Qt::Alignment horizontal);

  Accessory accessory() const { return accessory_; }
  void setAccessory(Accessory accessory);
  QWidget* accessoryView() const { return accessoryView_; }
  // Takes over `view` (a switch, a button) and shows it at the right, at its size hint. Without
  // an accessible name it gets the cell's text.
  void setAccessoryView(QWidget* view);
  QWidget* contentView() const { return contentView_; }
  // Takes over `view` and stretches it over the row's height and all the width that the image,
  // the text and the accessory leave: a text field after a caption, or a whole row of one's own.
  void setContentView(QWidget* view);
  // With a content view, a fixed width for the text, so that the rows of a form line up.
  void setTextWidth(int width);

  // A row that is not selectable shows no pressed state and is never reported as selected.
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  SelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }

  // The row tells its cell while a finger is on it, and when the table selects or deselects it.
  // A cell that looks different then overrides these and calls them first.
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);

 signals:
  void detailButtonPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class TableRow;

  void changed();
  void layOut();
  void paintTexts(QPainter& painter) const;
  void setAccessoriesHidden(bool hidden);

  Style style_;
  QString text_;
  QString detail_;
  Image image_;
  QFont textFont_;
  QColor textColor_;
  QColor detailColor_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  Accessory accessory_ = Accessory::None;
  QPointer<QWidget> accessoryView_;
  QPointer<QWidget> contentView_;
  Button* detailButton_ = nullptr;
  int textWidth_ = 0;
  bool selectable_ = true;
  SelectionStyle selectionStyle_ = SelectionStyle::Tinted;
  bool highlighted_ = false;
  bool selected_ = false;
  bool accessoriesHidden_ = false;
  QRect imageRect_;
  QRect textRect_;
  QRect markRect_;
};

}  // namespace zerb::ui
