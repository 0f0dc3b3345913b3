#include "screens/connections/edit_resolution_view_controller.h"

#include "platform/strings.h"
#include "platform/text_values.h"
#include "screens/common/alerts.h"
#include "screens/common/page_layout.h"

namespace zerb {
namespace {

using namespace ui::theme;

constexpr int kColumnWidth = 480;

bool isAcceptable(int side) {
  return side >= 400 && side <= 2048;
}

}  // namespace

EditResolutionViewController::EditResolutionViewController(QSize resolution)
    : ValueEditor(localized("resolutionTitleDisplay")),
      table_(ConnectionManagerHelper::createResolutionDictionaryArray()),
      initial_(resolution) {}

void EditResolutionViewController::viewDidLoad() {
  auto* page = new ColumnPage(kColumnWidth);
  page->addCaption(localized("RESOLUTION_EDIT_INFO_TEXT"));
  page->column().addSpacing(kSpacing);
  info_ = page->addHeading({}, TextStyle::Headline);

  slider_ = new ui::Slider(0, static_cast<int>(table_.size()) - 1, 0);
  slider_->setAccessibleName(localized("RESOLUTION_SLIDER"));
  connect(slider_, &ui::Slider::valueChanged, this,
          &EditResolutionViewController::updateResolutionDisplay);
  page->column().addWidget(slider_);

  auto* sides = new QHBoxLayout;
  sides->setSpacing(kMargin);
  sides->addLayout(makeSideControl("RESOLUTION_WIDTH_TEXT", "ENTER_WIDTH_PLACEHOLDER", width_));
  sides->addLayout(makeSideControl("RESOLUTION_HEIGHT_TEXT", "ENTER_HEIGHT_PLACEHOLDER", height_));
  page->column().addLayout(sides);
  page->column().addStretch();
  fillView(view(), page);

  if (initial_.isNull()) return updateResolutionDisplay(0);
  show(QString::number(initial_.width()), QString::number(initial_.height()));
}

QLayout* EditResolutionViewController::makeSideControl(const char* captionKey,
                                                       const char* placeholderKey,
                                                       ui::TextField*& field) {
  auto* caption = new ui::Label(localized(captionKey), TextStyle::Footnote);
  caption->setTextColor(kSecondaryText);
  field = new ui::TextField(localized(placeholderKey));
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  connect(field, &ui::TextField::returnPressed, field, &QWidget::clearFocus);

  auto* layout = new QVBoxLayout;
  layout->setSpacing(kSpacing / 2);
  layout->addWidget(caption);
  layout->addWidget(field);
  return layout;
}

QSize EditResolutionViewController::typedResolution() const {
  return {platform::intValue(width_->text()), platform::intValue(height_->text())};
}

void EditResolutionViewController::updateResolutionDisplay(int row) {
  show(table_.at(row).width, table_.at(row).height);
}

void EditResolutionViewController::show(const QString& width, const QString& height) {
  width_->clearFocus();
  height_->clearFocus();
  width_->setText(width);
  height_->setText(height);
  const QString size =
      typedResolution().isNull() ? localized("AUTO_RESOLUTION_LABEL_TEXT") : width + " x " + height;
  info_->setText(localized("resolutionTitleDisplay") + ": " + size);
}

bool EditResolutionViewController::commit() {
  const QSize size = typedResolution();
  const bool isAutomatic = slider_->value() == 0 && size.isNull();
  if (isAutomatic || (isAcceptable(size.width()) && isAcceptable(size.height()))) {
    emit resolutionValid(size);
    return true;
  }
  updateResolutionDisplay(slider_->value());
  ConnectionManagerHelper::showAlert(localized("INVALID_RESOLUTION_TITLE"),
                                     localized("INVALID_RESOLUTION"));
  return false;
}

}  // namespace zerb
