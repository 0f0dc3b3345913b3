#include "screens/common/text_prompt.h"

#include "platform/strings.h"

namespace zerb {

ui::Alert* ShowTextPrompt(const TextPrompt& prompt, QObject* owner,
                          std::function<void(const QString& text)> accepted,
                          std::function<void()> cancelled) {
  const QStringList buttons = {
      prompt.cancelTitle.isEmpty() ? localized("LABEL_FOR_CANCEL") : prompt.cancelTitle,
      prompt.okTitle.isEmpty() ? localized("LABEL_FOR_OK") : prompt.okTitle};
  auto* alert = new ui::Alert(prompt.title, prompt.message, buttons, owner);
  alert->setTag(prompt.tag);

  ui::TextField* field = alert->addTextField(prompt.placeholder, prompt.secureEntry);
  field->setText(prompt.text);
  field->setInputMethodHints(field->inputMethodHints() | prompt.keyboard | Qt::ImhNoPredictiveText);

  alert->onClicked([field, accepted, cancelled](int button) {
    if (button == 1) {
      accepted(field->text());
    } else if (cancelled) {
      cancelled();
    }
  });
  alert->show();
  return alert;
}

}  // namespace zerb
