// The screen that shows one help picture or one help page.
#pragma once

#include <QUrl>

#include "platform/timer.h"
#include "ui/view_controller.h"

namespace zerb {

class HelpPageView;

class WebViewLoadController : public ui::ViewController {
 public:
  struct Content {
    QString title;
    QString imageName = {};  // wins over the address
    QUrl url = {};
  };

  explicit WebViewLoadController(Content content);

 private:
  QWidget* loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  QWidget* makeActivityIndicator();
  QWidget* makeHistoryToolbar();

  const Content content_;
  HelpPageView* webView_ = nullptr;
  bool loaded_ = false;
  platform::Timer activityTimeout_;
};

}  // namespace zerb
