#include "ui/painting.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QWidget>
#include <cmath>

#include "ui/theme.h"

namespace zerb::ui {

SmoothPainter::SmoothPainter(QWidget* widget) : QPainter(widget) {
  setRenderHints(Antialiasing | SmoothPixmapTransform);
  if (!widget->isEnabled()) setOpacity(theme::kDisabledOpacity);
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRoundedRect(rect, radius, radius);
}

void strokeRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color,
                   qreal width) {
  const qreal inset = width / 2;
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset,
                          radius - inset);
}

void drawHairline(QPainter& painter, const QRectF& rect, const QColor& color) {
  painter.fillRect(
      QRectF(rect.topLeft(), QSizeF(rect.width(), 1 / painter.device()->devicePixelRatioF())),
      color);
}

void drawChevron(QPainter& painter, QPointF centre, qreal height, Qt::ArrowType direction,
                 const QColor& color) {
  const qreal reach = direction == Qt::LeftArrow ? -height / 4 : height / 4;
  const QPointF points[] = {centre + QPointF(-reach, -height / 2), centre + QPointF(reach, 0),
                            centre + QPointF(-reach, height / 2)};
  painter.setPen(QPen(color, 1 + height / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(points, 3);
}

QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QColor mix(const QColor& from, const QColor& to, qreal share) {
  const auto blend = [share](int a, int b) { return qRound(a + (b - a) * share); };
  return {blend(from.red(), to.red()), blend(from.green(), to.green()),
          blend(from.blue(), to.blue())};
}

bool showsFocus(const QWidget* widget) {
  return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

QStringList breakIntoLines(const QString& text, const QFont& font, int width, int maxLines) {
  if (text.isEmpty()) return {};
  QString plain = text;
  plain.replace('\n', QChar::LineSeparator);
  QTextLayout layout(plain, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);

  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (lines.size() + 1 >= maxLines) {
      const QString rest = plain.mid(line.textStart()).replace(QChar::LineSeparator, ' ');
      lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
      break;
    }
    lines << plain.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

int textWidth(const QString& text, const QFont& font) {
  return text.isEmpty()
             ? 0
             : static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

int lineHeight(const QFont& font) {
  return qRound(QFontInfo(font).pixelSize() * 1.3);
}

QFont shrunkToFit(const QString& text, QFont font, int width, int smallestSize) {
  while (font.pixelSize() > smallestSize && textWidth(text, font) > width)
    font.setPixelSize(font.pixelSize() - 1);
  return font;
}

}  // namespace zerb::ui
