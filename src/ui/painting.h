// Drawing steps that the kit's widgets, and hand-painted widgets of screens, have in common.
#pragma once

#include <QPainter>
#include <QStringList>

namespace zerb::ui {

// A painter with antialiasing on, faded if the widget is disabled.
class SmoothPainter : public QPainter {
 public:
  explicit SmoothPainter(QWidget* widget);
};

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);
// Outlines the inside of `rect`.
void strokeRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color,
                   qreal width);
// A line one device pixel thick along the top edge of `rect`.
void drawHairline(QPainter& painter, const QRectF& rect, const QColor& color);
// A stroked "‹" or "›".
void drawChevron(QPainter& painter, QPointF centre, qreal height, Qt::ArrowType direction,
                 const QColor& color);
QColor withAlpha(QColor color, qreal alpha);
QColor mix(const QColor& from, const QColor& to, qreal share);

// Whether the widget has the focus and the user is working with the keyboard.
bool showsFocus(const QWidget* widget);

// Breaks `text` into at most `maxLines` lines of `width`, eliding the last one.
QStringList breakIntoLines(const QString& text, const QFont& font, int width, int maxLines);
// The width that shows `text` whole on one line.
int textWidth(const QString& text, const QFont& font);
int lineHeight(const QFont& font);
// `font`, made smaller down to `smallestSize` until `text` fits into `width`.
QFont shrunkToFit(const QString& text, QFont font, int width, int smallestSize);

}  // namespace zerb::ui
