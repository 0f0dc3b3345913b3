#include "ui/alert.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/device.h"
#include "ui/bar_items.h"
#include "ui/child_views.h"
#include "ui/overlay.h"
#include "ui/painting.h"
#include "ui/scroll_view.h"
#include "ui/window.h"

namespace zerb::ui {
namespace {

constexpr char kPromptProperty[] = "zerbPrompt";
constexpr int kAlertWidth = 340;
constexpr int kAlertPadding = 18;
constexpr int kNarrowestAlert = 296;
constexpr int kSheetWidth = 340;
constexpr int kPhoneSheetWidth = 420;
constexpr int kSheetPadding = 8;

// A page that scrolls when it must, above a foot that always shows.
class PromptPanel : public QWidget {
 public:
  PromptPanel(QWidget* page, QWidget* foot, std::function<void()> returnPressed = {})
      : page_(page), foot_(foot), returnPressed_(std::move(returnPressed)) {
    scrollView_->setWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(scrollView_, 1);
    layout->addWidget(foot);
  }

  QSize sizeFor(int width) const {
    return {width, wantedHeight(page_, width) + foot_->sizeHint().height()};
  }

 private:
  // A line above the foot shows that the page goes on beneath it.
  void paintEvent(QPaintEvent*) override {
    if (page_->height() <= foot_->y()) return;
    QPainter painter(this);
    drawHairline(painter, foot_->geometry(), theme::kOutline);
  }

  void keyPressEvent(QKeyEvent* event) override {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
      return scrollView_->verticalScrollBar()->triggerAction(event->key() == Qt::Key_PageUp
                                                                 ? QScrollBar::SliderPageStepSub
                                                                 : QScrollBar::SliderPageStepAdd);
    }
    if (!isReturn || !returnPressed_) return QWidget::keyPressEvent(event);
    // A key still held from the action that raised the question must not answer it.
    if (!event->isAutoRepeat()) returnPressed_();
  }

  ScrollView* scrollView_ = new ScrollView;
  QWidget* page_;
  QWidget* foot_;
  std::function<void()> returnPressed_;
};

Label* centredLabel(const QString& text, const QFont& font, const QColor& color) {
  auto* label = new Label(text);
  label->setFont(font);
  label->setTextColor(color);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QWidget* separator() {
  auto* line = new Panel(theme::kSeparator.lighter(104), 0);
  line->setFixedHeight(1);
  return line;
}

}  // namespace

Prompt::Prompt(const QString& title, const QStringList& buttons, QObject* owner)
    : QObject(owner), title_(title), buttons_(buttons) {}

Prompt::~Prompt() {
  if (!overlay_) return;
  overlay_->dismiss(false);
  overlay_->deleteLater();  // one of its buttons may be what led here
}

Prompt* Prompt::front() {
  const Overlay* top = Window::current() ? Window::current()->topOverlay() : nullptr;
  return top ? qobject_cast<Prompt*>(top->property(kPromptProperty).value<QObject*>()) : nullptr;
}

int Prompt::addButton(const QString& title) {
  buttons_ << title;
  return static_cast<int>(buttons_.size()) - 1;
}

void Prompt::onClicked(std::function<void(int)> handler) {
  connect(this, &Prompt::clicked, this, std::move(handler));
}

bool Prompt::isVisible() const {
  return overlay_ && overlay_->isOpen();
}

void Prompt::dismiss(bool animated) {
  finish(kNoButton, animated);
}

Overlay* Prompt::overlay() const {
  return overlay_;
}

void Prompt::open(Overlay* overlay) {
  overlay_ = overlay;
  overlay->setCard(theme::kSurface);
  overlay->setAccessibleName(title_);
  overlay->setProperty(kPromptProperty, QVariant::fromValue<QObject*>(this));
  connect(overlay, &Overlay::escapePressed, this, [this] { finish(cancelIndex_, true); });
  connect(overlay, &QObject::destroyed, this, &QObject::deleteLater);
  if (Window::current()) return overlay->open(true);
  // Raised during start-up: by the first pass of the event loop there is a window.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!finished_) overlay_->open(false);
      },
      Qt::QueuedConnection);
}

void Prompt::finish(int index, bool animated) {
  if (std::exchange(finished_, true)) return;
  if (overlay_) overlay_->dismiss(animated);
  deleteLater();
  const QPointer self(this);
  if (index != kNoButton) emit clicked(index);
  if (self) emit dismissed(index);
}

Button* Prompt::makeButton(int index, Button::Style style) {
  auto* button = new Button(buttons_[index], style);
  if (index == destructiveIndex_) button->setColor(theme::kDestructive);
  connect(button, &Button::clicked, this, [this, index] { finish(index, true); });
  return button;
}

Alert::Alert(const QString& title, const QString& message, const QStringList& buttons,
             QObject* owner)
    : Prompt(title, buttons, owner), message_(message) {
  setCancelButtonIndex(0);
}

Alert::~Alert() {
  if (!overlay()) qDeleteAll(fields_);
}

TextField* Alert::addTextField(const QString& placeholder, bool secure) {
  auto* field = new TextField(placeholder);
  field->setSecure(secure);
  fields_ << field;
  return field;
}

void Alert::show() {
  if (overlay() || isFinished()) return;
  if (buttonTitles().isEmpty()) setCancelButtonIndex(kNoButton);
  auto* panel = new PromptPanel(makeBody(), makeButtons(), [this] { returnPressed(); });
  const auto placement = [panel](const QRect& area) {
    const QRect frame = centredIn(area, panel->sizeFor(centredIn(area, {kAlertWidth, 1}).width()));
    // On a low screen a long text is better served by a wider alert than by scrolling.
    if (frame.height() == panel->sizeFor(frame.width()).height()) return frame;
    return centredIn(area, panel->sizeFor(centredIn(area, {kAlertWidth * 3 / 2, 1}).width()));
  };
  open(new Overlay(Overlay::Level::Alert, panel, placement));
  if (textField()) textField()->setFocus();
}

int Alert::defaultButtonIndex() const {
  if (defaultIndex_ != kNoButton) return defaultIndex_;
  const int last = static_cast<int>(buttonTitles().size()) - 1;
  return last > 0 && last == cancelButtonIndex() ? 0 : last;
}

void Alert::returnPressed() {
  for (qsizetype i = 0; i + 1 < fields_.size(); ++i) {
    if (fields_[i]->hasFocus()) return fields_[i + 1]->setFocus(Qt::TabFocusReason);
  }
  if (defaultButtonIndex() != kNoButton) finish(defaultButtonIndex(), true);
}

QWidget* Alert::makeBody() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(kAlertPadding, kAlertPadding + 2, kAlertPadding, 4);
  layout->setSpacing(theme::kSpacing);
  if (!title().isEmpty())
    layout->addWidget(centredLabel(title(), theme::font(17, QFont::DemiBold), theme::kText));
  if (!message_.isEmpty())
    layout->addWidget(
        centredLabel(message_, theme::font(14), mix(theme::kText, theme::kSecondaryText, 0.5)));
  if (!fields_.isEmpty()) layout->addSpacing(4);
  for (TextField* field : fields_) layout->addWidget(field);
  return body;
}

QWidget* Alert::makeButtons() {
  QList<Button*> buttons;
  int widest = 0;
  for (int index = 0; index < buttonTitles().size(); ++index) {
    buttons << makeButton(
        index, index == defaultButtonIndex() ? Button::Style::Filled : Button::Style::Tinted);
    widest = qMax(widest, textWidth(buttons.last()->text(), buttons.last()->font()));
  }
  const bool sideBySide =
      buttons.size() <= 2 && widest <= kNarrowestAlert / 2 - kAlertPadding - theme::kSpacing;
  if (!sideBySide && cancelButtonIndex() >= 0 && cancelButtonIndex() < buttons.size()) {
    buttons << buttons.takeAt(cancelButtonIndex());
  }
  auto* foot = new QWidget;
  auto* layout =
      new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, foot);
  layout->setContentsMargins(kAlertPadding, 12, kAlertPadding, kAlertPadding);
  layout->setSpacing(theme::kSpacing);
  for (Button* button : buttons) layout->addWidget(button, 1);
  return foot;
}

ActionSheet::ActionSheet(const QString& title, const QStringList& buttons, QObject* owner)
    : Prompt(title, buttons, owner) {}

int ActionSheet::addCancelButton(const QString& title) {
  setCancelButtonIndex(addButton(title));
  return cancelButtonIndex();
}

void ActionSheet::show() {
  showFromRect({}, nullptr);
}

void ActionSheet::showFromRect(const QRect& rect, QWidget* view) {
  if (overlay() || isFinished()) return;
  auto* foot = new QWidget;
  auto* footLayout = new QVBoxLayout(foot);
  footLayout->setContentsMargins(kSheetPadding, 4, kSheetPadding, kSheetPadding);
  if (cancelButtonIndex() >= 0 && cancelButtonIndex() < buttonTitles().size()) {
    footLayout->addWidget(makeButton(cancelButtonIndex(), Button::Style::Tinted));
  }
  auto* panel = new PromptPanel(makeChoices(), foot);
  const auto atBottom = [panel](const QRect& area) {
    QRect frame = centredIn(area, panel->sizeFor(centredIn(area, {kPhoneSheetWidth, 1}).width()));
    frame.moveBottom(centredIn(area, area.size()).bottom());
    return frame;
  };
  constexpr auto kLevel = Overlay::Level::Sheet;
  open(platform::isTablet() ? makeAnchoredOverlay(kLevel, panel, rect, view,
                                                  [panel] { return panel->sizeFor(kSheetWidth); })
                            : new Overlay(kLevel, panel, atBottom));
  connect(overlay(), &Overlay::tappedOutside, this, [this] { finish(cancelButtonIndex(), true); });
}

void ActionSheet::showFromBarButtonItem(BarButtonItem* item) {
  showFromRect({}, item ? item->view() : nullptr);
}

QWidget* ActionSheet::makeChoices() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(kSheetPadding, kSheetPadding, kSheetPadding, 0);
  layout->setSpacing(1);
  if (!title().isEmpty()) {
    Label* heading = centredLabel(title(), theme::font(13, QFont::Medium), theme::kSecondaryText);
    heading->setContentsMargins(theme::kSpacing, 6, theme::kSpacing, 10);
    layout->addWidget(heading);
  }
  for (int index = 0; index < buttonTitles().size(); ++index) {
    if (index == cancelButtonIndex()) continue;
    if (layout->count() > 0) layout->addWidget(separator());
    layout->addWidget(makeButton(index, Button::Style::Plain));
  }
  return page;
}

}  // namespace zerb::ui
