// Shows the pages of the help, and follows the links between them.
#pragma once

#include <QTextBrowser>

#include "platform/url_loader.h"

namespace zerb {

class HelpDocument;

// A link that leaves the help goes to the user's browser or mail program, and only when chosen.
class HelpPageView : public QTextBrowser {
  Q_OBJECT

 public:
  HelpPageView();

  // Shows the page at this address, or an error page.
  void open(const QUrl& url);
  // Shows this text, as a page of the program's own help.
  void showHtml(const QString& html);
  void stopLoading();

  bool canGoBack() const { return position_ > 0; }
  bool canGoForward() const { return position_ + 1 < history_.size(); }
  void webGoBack();
  void webGoForward();

 signals:
  void loadStarted();
  // With the page or with the error page.
  void loadEnded();

 private:
  void resizeEvent(QResizeEvent* event) override;
  void follow(const QUrl& link);
  void loadCurrent();
  void present(const QString& html, const QUrl& base);

  HelpDocument* document_;
  platform::UrlLoader loader_;
  QList<QUrl> history_;
  qsizetype position_ = -1;
};

}  // namespace zerb
