// An alert that asks for one line of text.
#pragma once

#include <functional>

#include "ui/alert.h"

namespace zerb {

struct TextPrompt {
  QString title;
  QString message = {};
  QString placeholder = {};
  QString text = {};
  bool secureEntry = false;
  Qt::InputMethodHints keyboard = Qt::ImhNone;
  QString cancelTitle = {};  // Empty: "Cancel".
  QString okTitle = {};      // Empty: "OK".
  int tag = 0;
};

// Shows the prompt with the focus in its field. OK or Return calls `accepted` once; the cancel
// button or Escape calls `cancelled`. Neither runs if `owner` goes or the alert is closed from
// code.
ui::Alert* ShowTextPrompt(const TextPrompt& prompt, QObject* owner,
                          std::function<void(const QString& text)> accepted,
                          std::function<void()> cancelled = {});

}  // namespace zerb
