// The top bar of browser mode: the title and the address of the page that the agent's browser
// shows.
#pragma once

#include "ui/controls.h"

namespace zerb {

// The address of a web search for `text`.
QString createSearchEngineQuery(const QString& text);

class AddressBar : public ui::Panel {
  Q_OBJECT

 public:
  static constexpr int kHeight = 66;

  // It and its curtain, which dims everything else during editing, become children of `screen`.
  explicit AddressBar(QWidget* screen);

  QString text() const { return field_->text(); }
  void updateURL(const QString& address) { field_->setText(address); }
  void updateWebSiteTitle(const QString& title) { title_->setText(title); }

  bool isEditing() const { return editing_; }
  // Ends the editing without sending anything.
  void shrinkURLTextFieldAndDismissKeyboard();
  void setCurtainGeometry(const QRect& rect) { curtain_->setGeometry(rect); }

 signals:
  void editingChanged(bool editing);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ui::Button* makeButton(const char* icon, const char* titleKey, std::function<void()> action);
  void setEditing(bool editing);
  void sendNewURLRequest();
  void clearOrRestore();

  QWidget* curtain_;
  ui::Label* title_;
  ui::TextField* field_;
  ui::Button* cancel_;
  QList<ui::Button*> browsingButtons_;
  std::optional<QString> deletedURLString_;
  bool editing_ = false;
};

}  // namespace zerb
