#include "screens/connections/edit_property_table_view_controller.h"

#include "model/connection_login_info.h"
#include "platform/device.h"
#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/builders.h"
#include "screens/common/page_layout.h"
#include "ui/picker.h"

namespace zerb {
namespace {

// The key of the message that refuses the text; null when it will do.
const char* objectionTo(const QString& key, const QString& text) {
  if ((key == entry_key::kHost || key == entry_key::kBrokerHost) && text.contains(':')) {
    return "Error_MSG_Column_Found_In_URL";
  }
  if (key == entry_key::kPort && !text.isEmpty() && !isValidPort(text.toInt())) {
    return "INVALID_PORT";
  }
  return nullptr;
}

}  // namespace

EditPropertyTableViewController::EditPropertyTableViewController(ConnectionPropertyItem item,
                                                                 QString value, QStringList choices)
    : ValueEditor(item.objectDisplayName),
      item_(std::move(item)),
      storedValue_(std::move(value)),
      choices_(std::move(choices)) {}

void EditPropertyTableViewController::viewDidLoad() {
  auto* page = new ColumnPage;
  page->column().addWidget(makeField());
  page->addCaption(item_.itemHelpLabel);
  page->column().addStretch();
  if (!isPicker()) return fillView(view(), page);

  // The field and its help scroll with the choices, which a small window needs the room for.
  auto* picker = new ui::Picker(choices_);
  picker->setAccessibleName(title());
  picker->setCurrentIndex(static_cast<int>(choices_.indexOf(storedValue_)));
  picker->setTableHeaderView(page->takeWidget());
  delete page;
  connect(picker, &ui::Picker::picked, field_,
          [this](int index) { field_->setText(choices_.at(index)); });
  fillView(view(), picker);
}

QWidget* EditPropertyTableViewController::makeField() {
  using ui::theme::TextStyle;
  field_ = new ui::TextField(item_.objectDisplayName);
  field_->setFont(ui::theme::font(platform::isTablet() ? TextStyle::Title : TextStyle::Body));
  field_->setSecure(item_.type == ConnectionPropertyItem::Type::Secret);
  field_->setInputMethodHints(field_->inputMethodHints() | item_.keyboardType |
                              Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  field_->setText(storedValue_);
  field_->setEnabled(!isPicker());
  field_->setClearButtonEnabled(!isPicker());
  connect(field_, &ui::TextField::returnPressed, this, [this] { saveButtonPressed(); });
  return field_;
}

void EditPropertyTableViewController::viewDidAppear(bool /*animated*/) {
  if (!isPicker()) field_->setFocus();
}

bool EditPropertyTableViewController::commit() {
  const QString text = field_->text();
  if (const char* objection = objectionTo(item_.objectName, text)) {
    ConnectionManagerHelper::showAlert(localized(objection));
    return false;
  }
  if (text == storedValue_) return true;
  const bool isEmptyPort = item_.objectName == entry_key::kPort && text.isEmpty();
  emit valueChanged(isEmptyPort ? QString::number(kDefaultRdpPort) : text);
  return true;
}

}  // namespace zerb
