#include "screens/common/custom_progress_indicator.h"

#include <QVBoxLayout>

#include "platform/strings.h"

namespace zerb {
namespace {

constexpr int kBoxWidth = 250;

}  // namespace

CustomProgressIndicator::CustomProgressIndicator(QObject* owner, ui::Action cancel)
    : QObject(owner), cancel_(std::move(cancel)) {}

CustomProgressIndicator::~CustomProgressIndicator() {
  delete overlay_;
}

void CustomProgressIndicator::show(bool shown) {
  if (shown == isShown()) return;
  if (!shown) {
    overlay_->dismiss(false);
    std::exchange(overlay_, nullptr)->deleteLater();  // This may be its own button's doing.
    return;
  }
  QWidget* box = makeBox();
  overlay_ = new ui::Overlay(ui::Overlay::Level::Progress, box, [box](const QRect& area) {
    return ui::centredIn(area, {kBoxWidth, box->heightForWidth(kBoxWidth)});
  });
  if (cancel_) connect(overlay_, &ui::Overlay::escapePressed, this, cancel_);
  overlay_->open(false);
}

void CustomProgressIndicator::setText(const QString& text) {
  text_ = text;
  if (!isShown()) return;
  label_->setText(text);
  overlay_->layOut();
}

QWidget* CustomProgressIndicator::makeBox() {
  using namespace ui::theme;
  auto* spinner = new ui::Spinner(ui::Spinner::Size::Large, kOnNavy);
  spinner->startAnimating();

  label_ = new ui::Label(text_, TextStyle::Headline);
  label_->setTextColor(kOnNavy);
  label_->setAlignment(Qt::AlignCenter);

  auto* button = new ui::Button(localized("LABEL_FOR_CANCEL"), ui::Button::Style::Tinted);
  button->setColor(kOnNavy);
  if (cancel_) connect(button, &ui::Button::clicked, this, cancel_);

  auto* box = new ui::Panel(kDarkPanel, kPanelRadius);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kSpacing * 3 / 2);
  layout->addWidget(new ui::ImageView(ui::Image::named("zerb-logo-white.png")), 0, Qt::AlignCenter);
  layout->addWidget(spinner, 0, Qt::AlignCenter);
  layout->addWidget(label_);
  layout->addWidget(button);
  return box;
}

}  // namespace zerb
