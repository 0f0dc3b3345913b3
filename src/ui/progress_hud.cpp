/*
 * Shows a wait panel in an overlay, with two timers deciding when it comes and goes. show() starts
 * the grace timer or goes straight to appear(), which builds the overlay on first use and keeps it
 * for later. hide() records the wish in hideWanted_ and calls disappear() at once, unless the
 * minimum-show timer is running and will do it. The setters only store values; refresh() copies
 * them to the widgets once these exist.
 */
#include "ui/progress_hud.h"

#include <QVBoxLayout>

#include "ui/controls.h"
#include "ui/overlay.h"
#include "ui/painting.h"

namespace zerb::ui {
namespace {

constexpr int kPadding = 22;
constexpr int kNarrowest = 200;
constexpr int kWidest = 296;

}  // namespace

class ProgressHud::Content : public Panel {
 public:
  Content() : Panel(theme::kDarkPanel, theme::kPanelRadius + 4) {
    auto* spinner = new Spinner(Spinner::Size::Large, theme::kOnNavy);
    spinner->startAnimating();
    label->setTextColor(theme::kOnNavy);
    details->setTextColor(withAlpha(theme::kOnNavy, 0.75));
    label->setAlignment(Qt::AlignCenter);
    details->setAlignment(Qt::AlignCenter);
    logo->setTint(theme::kOnNavy);
    cancel->setColor(theme::kOnNavy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(14);
    // The panel's size comes from wantedSize(), so the layout must not impose limits of its own.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(logo);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(label);
    layout->addWidget(details);
    layout->addWidget(cancel);
  }

  // Fixes the width first, because the height may depend on it: a hint of 150 becomes 200 and one
  // of 400 becomes 296. With the spinner alone the lower limit drops to 0. isHidden() reads each
  // widget's own flag, so this also works before the panel is on screen.
  QSize wantedSize() const {
    const bool spinnerAlone =
        logo->isHidden() && label->isHidden() && details->isHidden() && cancel->isHidden();
    const int width = qBound(spinnerAlone ? 0 : kNarrowest, sizeHint().width(), kWidest);
    return {width, hasHeightForWidth() ? heightForWidth(width) : sizeHint().height()};
  }

  ImageView* const logo = new ImageView;
  Label* const label = new Label({}, theme::TextStyle::Headline);
  Label* const details = new Label({}, theme::TextStyle::Subhead);
  Button* const cancel = new Button({}, Button::Style::Tinted);
};

ProgressHud::ProgressHud(QObject* owner) : QObject(owner) {
  graceTimer_.setSingleShot(true);
  minShowTimer_.setSingleShot(true);
  connect(&graceTimer_, &QTimer::timeout, this, &ProgressHud::appear);
  connect(&minShowTimer_, &QTimer::timeout, this, [this] {
    if (hideWanted_) disappear();
  });
}

ProgressHud::~ProgressHud() {
  if (!overlay_) return;
  overlay_->dismiss(false);
  overlay_->deleteLater();
}

void ProgressHud::setLabelText(const QString& text) {
  label_ = text;
  refresh();
}

void ProgressHud::setDetailsLabelText(const QString& text) {
  details_ = text;
  refresh();
}

void ProgressHud::setLogo(const Image& logo) {
  logo_ = logo;
  refresh();
}

void ProgressHud::setCancelTitle(const QString& title) {
  cancelTitle_ = title;
  refresh();
}

void ProgressHud::show(bool animated) {
  animated_ = animated;
  hideWanted_ = false;
  cancelled_ = false;
  refresh();
  // A repeated show() updates the panel but does not restart the grace time.
  if (isVisible() || graceTimer_.isActive()) return;
  if (graceTime_ > Duration::zero()) return graceTimer_.start(graceTime_);
  appear();
}

void ProgressHud::hide(bool animated) {
  // Hiding during the grace time counts too: the panel never appears, yet hidden() is still sent.
  if (!isVisible() && !graceTimer_.isActive()) return;
  animated_ = animated;
  hideWanted_ = true;
  graceTimer_.stop();
  if (!minShowTimer_.isActive()) disappear();
}

void ProgressHud::hideAtOnce() {
  // Must come first, or hide() would leave the work to the running timer.
  minShowTimer_.stop();
  hide(false);
}

bool ProgressHud::isVisible() const {
  return overlay_ && overlay_->isOpen();
}

void ProgressHud::appear() {
  if (!overlay_) {
    auto* content = new Content;
    overlay_ = new Overlay(Overlay::Level::Progress, content, [content](const QRect& area) {
      return centredIn(area, content->wantedSize());
    });
    overlay_->setScrim(withAlpha(theme::kScrim, 0.15));
    connect(content->cancel, &Button::clicked, this, &ProgressHud::cancel);
    connect(overlay_, &Overlay::escapePressed, this, &ProgressHud::cancel);
  }
  // The refresh() in show() did nothing if there was no overlay yet, so a new one gets its texts
  // here.
  refresh();
  overlay_->open(animated_);
  if (animationsEnabled() && minShowTime_ > Duration::zero()) minShowTimer_.start(minShowTime_);
}

void ProgressHud::disappear() {
  hideWanted_ = false;
  if (overlay_) overlay_->dismiss(animated_);
  // No member is touched after this, since a handler may destroy the HUD.
  emit hidden();
}

void ProgressHud::cancel() {
  // Without a title Escape does nothing. After one cancel, further ones are ignored until show()
  // clears the flag.
  if (cancelTitle_.isEmpty() || std::exchange(cancelled_, true)) return;
  refresh();
  // hide() can send hidden() before it returns, and a handler may delete this object.
  const QPointer self(this);
  hide();
  if (self) emit cancelPressed();
}

void ProgressHud::refresh() {
  if (!overlay_) return;
  auto* content = static_cast<Content*>(overlay_->panel());
  content->logo->setImage(logo_);
  content->logo->setHidden(logo_.isNull());
  content->label->setText(label_);
  content->label->setHidden(label_.isEmpty());
  content->details->setText(details_);
  content->details->setHidden(details_.isEmpty());
  content->cancel->setText(cancelTitle_);
  content->cancel->setHidden(cancelTitle_.isEmpty());
  content->cancel->setEnabled(!cancelled_);
  // The texts and hidden flags feed wantedSize(), so the panel is placed again.
  overlay_->layOut();
}

}  // namespace zerb::ui
