/*
 * Paints and sizes the kit's controls by hand, while Qt's widget classes underneath keep the
 * focus, checked state, dragging and text editing. Setters such as setColor and setTint store a
 * value and ask for a repaint, and the paint handlers read that state afresh. Button and Switch
 * build on Pressable, which tracks the hover and adds Return as a trigger. Size hints, painting
 * and hit tests share the constants at the top, so a changed constant has to suit all its users.
 */
#include "ui/controls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <climits>

#include "platform/strings.h"
#include "ui/animation.h"
#include "ui/painting.h"
#include "ui/scroll_view.h"

namespace zerb::ui {
namespace {

constexpr int kLabelHintWidth = 480;
constexpr QSize kSwitchTrack{50, 30};
constexpr int kFocusRoom = 3;
constexpr qreal kSliderKnob = 26;
constexpr int kFieldHeight = 40;
constexpr int kFieldPadding = 10;
constexpr int kSpinnerTickMs = 33;

// Two translucent discs, a little larger and shifted down, make a shadow reaching 2.7 below the
// knob; the surface disc covers their middle.
void paintKnob(QPainter& painter, QPointF centre, qreal radius) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(theme::kScrim, 0.07));
  painter.drawEllipse(centre + QPointF(0, 1.2), radius + 1.5, radius + 1.5);
  painter.setBrush(withAlpha(theme::kScrim, 0.12));
  painter.drawEllipse(centre + QPointF(0, 0.4), radius + 0.7, radius + 0.7);
  painter.setBrush(theme::kSurface);
  painter.drawEllipse(centre, radius, radius);
}

}  // namespace

Label::Label(const QString& text, theme::TextStyle style, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  // Inside a scroll area the roles would be those of an input field.
  setBackgroundRole(QPalette::Window);
  setForegroundRole(QPalette::WindowText);
  setFont(theme::font(style));
  setText(text);
}

void Label::setTextColor(const QColor& color) {
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText, color);
  setPalette(colors);
}

// Breaks the text as paintEvent does and counts the lines. Margins come off the width and are
// added back to the height: three lines of 20 with margins of 4 in total give 64. An empty text
// counts as one line.
int Label::heightForWidth(int width) const {
  const QSize margins = size() - contentsRect().size();
  const int lines = static_cast<int>(linesFor(width - margins.width()).size());
  return qMax(1, lines) * lineHeight() + margins.height();
}

QSize Label::sizeHint() const {
  int widest = 0;
  for (const QString& line : text().split('\n')) widest = qMax(widest, textWidth(line, font()));
  // A long paragraph asks for more height instead of an endless row; the margins are added after
  // this cap.
  if (wordWrap()) widest = qMin(widest, kLabelHintWidth);
  widest += width() - contentsRect().width();
  return {widest, heightForWidth(widest)};
}

QSize Label::minimumSizeHint() const {
  return {qMin(sizeHint().width(), theme::kTouchTarget),
          lineHeight() + height() - contentsRect().height()};
}

void Label::paintEvent(QPaintEvent*) {
  SmoothPainter painter(this);
  painter.setPen(palette().color(QPalette::Active, foregroundRole()));
  const QRect area = contentsRect();
  // Whole lines only: an area 50 high takes two lines of 20. One is drawn even if the area is too
  // low for it.
  const int fitting = wordWrap() ? qMax(1, area.height() / lineHeight()) : 1;
  const QStringList lines = breakIntoLines(text(), font(), area.width(), fitting);
  const QSize block(area.width(), static_cast<int>(lines.size()) * lineHeight());
  // The block is as wide as the area, so this places it only vertically; drawText applies the
  // horizontal alignment to each line.
  QRect line = QStyle::alignedRect(Qt::LeftToRight, alignment(), block, area);
  line.setHeight(lineHeight());
  for (const QString& each : lines) {
    painter.drawText(line, (alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, each);
    line.translate(0, lineHeight());
  }
}

QStringList Label::linesFor(int width) const {
  // The lower bound keeps a zero or negative width, left when margins use it all up, from the line
  // breaker.
  return breakIntoLines(text(), font(), qMax(width, theme::kMargin), wordWrap() ? INT_MAX : 1);
}

int Label::lineHeight() const {
  return ui::lineHeight(font());
}

ImageView::ImageView(const Image& image, QWidget* parent) : QWidget(parent), image_(image) {}

void ImageView::setImage(const Image& image) {
  image_ = image;
  // The size hint is the image's size, so the layout has to ask again.
  updateGeometry();
  update();
}

void ImageView::setTint(const QColor& tint) {
  tint_ = tint;
  update();
}

void ImageView::setScalesUp(bool scalesUp) {
  scalesUp_ = scalesUp;
  update();
}

void ImageView::paintEvent(QPaintEvent*) {
  SmoothPainter painter(this);
  // boundedTo limits each side by itself, but Image::paint keeps the ratio within the target: a
  // 100 by 50 image in a 60 by 60 widget gets a 60 by 50 target and is drawn 60 by 30.
  QRectF target({}, scalesUp_ ? size() : image_.size().boundedTo(size()));
  target.moveCenter(QRectF(rect()).center());
  image_.paint(painter, target, tint_);
}

Panel::Panel(const QColor& color, int radius, QWidget* parent)
    : QWidget(parent), color_(color), radius_(radius) {}

void Panel::setColor(const QColor& color) {
  color_ = color;
  update();
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (radius_ == 0) return painter.fillRect(rect(), color_);
  painter.setRenderHint(QPainter::Antialiasing);
  fillRounded(painter, rect(), radius_, color_);
}

Pressable::Pressable(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
  // Without tracking, Qt sends moves only while a button is held, and there would be no hover.
  setMouseTracking(true);
}

void Pressable::setPlainToolTip(const QString& text) {
  // The tag keeps the tip on one line but makes it rich text, so the text must be escaped. An
  // empty text stays empty, which means no tool tip.
  setToolTip(text.isEmpty() ? text : "<nobr>" + text.toHtmlEscaped() + "</nobr>");
}

bool Pressable::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::Leave ||
      type == QEvent::Hide) {
    // Only a move with no button held counts as hover; a finger's moves come with the left button
    // down. The Hide case keeps a button hidden under the mouse from coming back highlighted.
    const bool hovered = type == QEvent::MouseMove && !static_cast<QMouseEvent*>(event)->buttons();
    if (std::exchange(hovered_, hovered) != hovered) update();
  }
  return QAbstractButton::event(event);
}

void Pressable::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
    return QAbstractButton::keyPressEvent(event);
  // A held key clicks once; its repeats are swallowed.
  if (!event->isAutoRepeat()) click();
}

Button::Button(const QString& title, Style style, QWidget* parent) : Pressable(parent) {
  setText(title);
  setButtonStyle(style);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

Button::Button(const Image& image, const QString& accessibleName, QWidget* parent)
    : Button({}, Style::Plain, parent) {
  image_ = image;
  setAccessibleName(accessibleName);
}

void Button::setButtonStyle(Style style) {
  style_ = style;
  setFont(theme::font(16, style == Style::Plain ? QFont::Normal : QFont::DemiBold));
  update();
}

void Button::setColor(const QColor& color) {
  color_ = color;
  update();
}

void Button::setImage(const Image& image) {
  image_ = image;
  updateGeometry();
  update();
}

QSize Button::sizeHint() const {
  const int gap = image_.isNull() || text().isEmpty() ? 0 : theme::kSpacing;
  const int padding = style_ == Style::Plain ? theme::kSpacing : theme::kMargin;
  const QSize content(image_.size().width() + gap + textWidth(text(), font()) + 2 * padding,
                      image_.size().height());
  return content.expandedTo({theme::kTouchTarget, theme::kTouchTarget});
}

// The width may fall below the title's, because paintContent shrinks and then elides it; the
// height may not.
QSize Button::minimumSizeHint() const {
  return {theme::kTouchTarget, sizeHint().height()};
}

void Button::paintEvent(QPaintEvent*) {
  SmoothPainter painter(this);
  // Pressed wins over hovered. The shift darkens a filled button and makes the others more opaque:
  // Tinted goes from 0.12 to 0.18 under the mouse and 0.28 when pressed; Plain has no background
  // at rest.
  const qreal shift = isDown() ? 0.16 : isHovered() ? 0.06 : 0;
  const bool filled = style_ == Style::Filled;
  // A filled button in a light colour, as on a dark surface, needs dark text.
  const QColor ink = !filled ? color_ : color_.lightness() > 200 ? theme::kNavy : theme::kOnNavy;
  const QColor fill = filled ? mix(color_, Qt::black, shift)
                             : withAlpha(color_, (style_ == Style::Tinted ? 0.12 : 0) + shift);
  fillRounded(painter, rect(), theme::kRadius, fill);
  if (showsFocus(this)) {
    strokeRounded(painter, rect(), theme::kRadius, color_, 2);
    // The outer ring has the colour of the fill and would vanish against it, hence a second one in
    // the ink colour.
    if (filled) strokeRounded(painter, rect().adjusted(2, 2, -2, -2), theme::kRadius - 2, ink, 2);
  }
  if (filled) painter.setOpacity(1);  // faded on a faded fill, the text could not be read
  paintContent(painter, ink);
}

// Centres image, gap and title as one group: a title 80 wide, alone in a button 200 wide, starts
// at 60. The painter's font has to be set before its metrics are used to elide the title.
void Button::paintContent(QPainter& painter, const QColor& ink) const {
  constexpr int kSmallestText = 13;
  const QSize picture = image_.size().boundedTo(size());
  const int gap = image_.isNull() || text().isEmpty() ? 0 : theme::kSpacing;
  const int room = qMax(0, width() - picture.width() - gap - theme::kSpacing);
  const QFont fitted = shrunkToFit(text(), font(), room, kSmallestText);
  const int titleWidth = qMin(room, textWidth(text(), fitted));
  const int left = (width() - picture.width() - gap - titleWidth) / 2;
  image_.paint(painter, QRect({left, (height() - picture.height()) / 2}, picture), ink);
  painter.setPen(ink);
  painter.setFont(fitted);
  painter.drawText(QRect(left + picture.width() + gap, 0, titleWidth, height()), Qt::AlignCenter,
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, room));
}

Switch::Switch(bool on, QWidget* parent) : Pressable(parent) {
  setCheckable(true);
  setChecked(on);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Connected after setChecked, so the starting state doesn't slide in. Turning off mirrors the
  // progress: at 0.25 the knob is at 0.75. Once the slide ends, paintEvent goes by isChecked()
  // alone.
  connect(this, &Switch::toggled, this, [this](bool now) {
    animate(this, "knob", isVisible() ? Duration(180) : Duration(0), [this, now](qreal progress) {
      knob_ = now ? progress : 1 - progress;
      sliding_ = progress < 1;
      update();
    });
  });
}

QSize Switch::sizeHint() const {
  return {kSwitchTrack.width() + 2 * kFocusRoom, theme::kTouchTarget};
}

void Switch::paintEvent(QPaintEvent*) {
  SmoothPainter painter(this);
  const qreal position = sliding_ ? knob_ : isChecked() ? 1 : 0;
  QRectF track({}, kSwitchTrack);
  track.moveCenter(QRectF(rect()).center());
  const qreal radius = track.height() / 2;
  const QColor color = mix(theme::kOutline.lighter(105), theme::kAccent, position);
  fillRounded(painter, track, radius, isDown() ? color.darker(110) : color);
  if (showsFocus(this)) {
    strokeRounded(painter, track.adjusted(-kFocusRoom, -kFocusRoom, kFocusRoom, kFocusRoom),
                  radius + kFocusRoom, theme::kAccent, 2);
  }
  // The centre stays a radius away from either end: on the 50 by 30 track it travels 20, and at
  // position 0.5 it lies 25 from the left edge.
  paintKnob(painter,
            {track.left() + radius + position * (track.width() - 2 * radius), track.center().y()},
            radius - 2.5);
}

Slider::Slider(int minimum, int maximum, int value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
  // The range comes first because setValue clamps to it: 150 in a range of 100 to 200 would be cut
  // to the default maximum of 99.
  setRange(minimum, maximum);
  setValue(value);
  setFocusPolicy(Qt::TabFocus);
  setKeepsDrags(this);
}

QSize Slider::sizeHint() const {
  return {180, theme::kTouchTarget};
}

QSize Slider::minimumSizeHint() const {
  return {80, theme::kTouchTarget};
}

void Slider::paintEvent(QPaintEvent*) {
  SmoothPainter painter(this);
  // An inset of 13 + 3 = 16 keeps knob and focus ring inside the widget. With a width of 180 and a
  // range of 0 to 100, position 25 lies at 16 + 0.25 * 148 = 53. valueAt must use the same inset.
  const qreal inset = kSliderKnob / 2 + kFocusRoom;
  const qreal share =
      maximum() > minimum() ? qreal(sliderPosition() - minimum()) / (maximum() - minimum()) : 0;
  const QPointF knob(inset + share * (width() - 2 * inset), height() / 2.0);
  const QRectF track(kFocusRoom, knob.y() - 2, width() - 2 * kFocusRoom, 4);
  fillRounded(painter, track, 2, theme::kSeparator);
  fillRounded(painter, QRectF(track.topLeft(), QPointF(knob.x(), track.bottom())), 2,
              theme::kAccent);
  if (showsFocus(this)) painter.drawEllipse(knob, inset, inset);
  paintKnob(painter, knob, kSliderKnob / 2);
}

void Slider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Down before the move, since Qt sends sliderMoved only while the slider is down.
  setSliderDown(true);
  setSliderPosition(valueAt(event->position().x()));
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
  if (isSliderDown()) setSliderPosition(valueAt(event->position().x()));
}

void Slider::mouseReleaseEvent(QMouseEvent*) {
  setSliderDown(false);
}

// Scrolling past a slider must not change it.
void Slider::wheelEvent(QWheelEvent* event) {
  // An ignored wheel event goes on to the parent, so a scroll area around the slider still moves.
  event->ignore();
}

// The inverse of the knob's placement in paintEvent: x = 53 at a width of 180 gives 0.25, or 25 of
// 100. Positions past the ends are clamped, and the divisor is at least 1 however narrow the
// widget.
int Slider::valueAt(qreal x) const {
  const qreal inset = kSliderKnob / 2 + kFocusRoom;
  const qreal share = qBound(0.0, (x - inset) / qMax(1.0, width() - 2 * inset), 1.0);
  return minimum() + qRound(share * (maximum() - minimum()));
}

TextField::TextField(const QString& placeholder, Style style, QWidget* parent)
    : QLineEdit(parent), style_(style) {
  setFrame(false);
  setPlaceholderText(placeholder);
  setAccessibleName(placeholder);
  setFont(theme::font(theme::TextStyle::Body));
  QPalette colors = palette();
  // QLineEdit would paint its base colour over the box that paintEvent has drawn.
  colors.setColor(QPalette::Base, Qt::transparent);
  setPalette(colors);
  setLeadingImage({});
}

void TextField::setSecure(bool secure) {
  setEchoMode(secure ? Password : Normal);
}

void TextField::setLeadingImage(const Image& image) {
  leading_ = image;
  const int padding = style_ == Style::Rounded ? kFieldPadding : 0;
  // Keeps the text clear of the icon: 15 wide in a rounded field, it gives a margin of 10 + 15 + 6
  // = 31, and paintEvent draws it from 12 to 27.
  setTextMargins(padding + (image.isNull() ? 0 : image.size().width() + 6), 0, padding / 2, 0);
}

QSize TextField::sizeHint() const {
  return {200, kFieldHeight};
}

void TextField::paintEvent(QPaintEvent* event) {
  {
    // The block ends this painter before QLineEdit starts its own on the same widget. The box
    // comes first so that the text lands on top.
    SmoothPainter painter(this);
    if (style_ == Style::Rounded) {
      fillRounded(painter, rect(), theme::kRadius, theme::kSurface);
      strokeRounded(painter, rect(), theme::kRadius, hasFocus() ? theme::kAccent : theme::kOutline,
                    hasFocus() ? 2 : 1);
    }
    const int left = style_ == Style::Rounded ? kFieldPadding + 2 : 0;
    leading_.paint(painter, QRect(left, 0, leading_.size().width(), height()),
                   theme::kSecondaryText);
  }
  QLineEdit::paintEvent(event);
}

void TextField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // A context menu takes the focus and returns it with the popup reason; neither counts as a start
  // or end of editing.
  if (event->reason() != Qt::PopupFocusReason) emit didBeginEditing();
}

void TextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() != Qt::PopupFocusReason) emit didEndEditing();
}

SearchBar::SearchBar(const QString& placeholder, QWidget* parent)
    : QWidget(parent),
      field_(new TextField(placeholder.isEmpty() ? localized("KIT_SEARCH") : placeholder)),
      cancel_(new Button(localized("KIT_CANCEL"), Button::Style::Plain)) {
  field_->setLeadingImage(Image::symbol("search", 15));
  field_->setClearButtonEnabled(true);
  setFocusProxy(field_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 6, 12, 6);
  layout->setSpacing(4);
  // Holds the height while the cancel button is hidden, so the bar doesn't jump when it appears.
  layout->addStrut(theme::kTouchTarget);
  // The layout makes both widgets children of the bar, which then deletes them.
  layout->addWidget(field_, 1);
  layout->addWidget(cancel_);
  cancel_->hide();
  connect(field_, &TextField::returnPressed, this, &SearchBar::searchButtonClicked);
  connect(cancel_, &Button::clicked, this, &SearchBar::cancelButtonClicked);
}

Spinner::Spinner(Size size, const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
  const int side = size == Size::Large ? 38 : 22;
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(localized("KIT_WORKING"));
}

void Spinner::startAnimating() {
  // Records the wish only; in a hidden spinner the timer waits for showEvent.
  animating_ = true;
  runTimer(isVisible());
}

void Spinner::stopAnimating() {
  animating_ = false;
  runTimer(isVisible());
}

void Spinner::paintEvent(QPaintEvent*) {
  if (!animating_) return;
  SmoothPainter painter(this);
  const qreal thickness = width() / 10.0;
  const QRectF ring = QRectF(rect()).adjusted(thickness, thickness, -thickness, -thickness);
  painter.setPen(QPen(withAlpha(color_, 0.22), thickness));
  painter.drawEllipse(ring);
  painter.setPen(QPen(color_, thickness, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arcs in sixteenths of a degree, anticlockwise, so the minus sign makes the 100
  // degree arc turn clockwise.
  painter.drawArc(ring, -angle_ * 16, 100 * 16);
}

void Spinner::timerEvent(QTimerEvent*) {
  // At 12 degrees every 33 ms a turn takes 30 ticks, about a second; 348 wraps to 0.
  angle_ = (angle_ + 12) % 360;
  update();
}

void Spinner::showEvent(QShowEvent*) {
  runTimer(true);
}

void Spinner::hideEvent(QHideEvent*) {
  runTimer(false);
}

// Starting a running QBasicTimer replaces it, so repeated calls don't add a second one. With
// animations off the ring is still painted, but stands still. The final repaint makes it appear or
// vanish.
void Spinner::runTimer(bool visible) {
  if (visible && animating_ && animationsEnabled()) {
    timer_.start(kSpinnerTickMs, this);
  } else {
    timer_.stop();
  }
  update();
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setProgress(qreal progress) {
  // 1.3 becomes 1 and -0.2 becomes 0, so the filled part stays within the track.
  progress_ = qBound(0.0, progress, 1.0);
  update();
}

QSize ProgressBar::sizeHint() const {
  return {120, 5};
}

void ProgressBar::paintEvent(QPaintEvent*) {
  SmoothPainter painter(this);
  // At most 5 thick and centred, however tall the widget. At 0.25 a track 120 wide is filled for
  // 30.
  const qreal thickness = qMin(height(), sizeHint().height());
  QRectF track(0, (height() - thickness) / 2, width(), thickness);
  fillRounded(painter, track, thickness / 2, theme::kFill);
  track.setWidth(width() * progress_);
  fillRounded(painter, track, thickness / 2, theme::kAccent);
}

}  // namespace zerb::ui
