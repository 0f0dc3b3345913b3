/*
 * Shows either a legend picture or a web page with a spinner over it and history buttons below.
 * loadView() chooses by the image name; for a picture webView_ stays null, which is why the
 * appearance handlers test it. The page view's signals for the start and end of a load drive the
 * spinner, the toolbar and loaded_.
 */
#include "screens/help/web_view_load_controller.h"

#include <QGridLayout>

#include "platform/strings.h"
#include "screens/help/help_page_view.h"
#include "screens/help/legend_view.h"
#include "ui/bars.h"
#include "ui/controls.h"

namespace zerb {

constexpr auto kLongestActivity = 3s;

WebViewLoadController::WebViewLoadController(Content content) : content_(std::move(content)) {
  setTitle(content_.title);
}

QWidget* WebViewLoadController::loadView() {
  if (!content_.imageName.isEmpty()) {
    auto* legend = new LegendView(content_.imageName);
    legend->setAccessibleName(content_.title);
    return legend;
  }
  // Must exist before the two make functions run, as they connect to its signals.
  webView_ = new HelpPageView;
  webView_->setAccessibleName(content_.title);
  connect(webView_, &HelpPageView::loadEnded, this, [this] { loaded_ = true; });

  auto* page = new ui::Panel(ui::theme::kSurface, 0);
  auto* layout = new QGridLayout(page);
  layout->setContentsMargins({});
  layout->setSpacing(0);
  layout->addWidget(webView_, 0, 0);
  layout->addWidget(makeActivityIndicator(), 0, 0, Qt::AlignCenter);
  layout->addWidget(makeHistoryToolbar(), 1, 0);
  return page;
}

QWidget* WebViewLoadController::makeActivityIndicator() {
  auto* spinner = new ui::Spinner(ui::Spinner::Size::Large);
  // The spinner shares the page's grid cell and lies over its middle, so touches have to pass
  // through it.
  spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(webView_, &HelpPageView::loadEnded, spinner, &ui::Spinner::stopAnimating);
  connect(webView_, &HelpPageView::loadStarted, spinner, [this, spinner] {
    spinner->startAnimating();
    // A slow page loses its spinner after this time, though the load itself goes on.
    activityTimeout_.start(kLongestActivity, [spinner] { spinner->stopAnimating(); });
  });
  return spinner;
}

// It takes no room until a link has been followed.
QWidget* WebViewLoadController::makeHistoryToolbar() {
  using ui::BarButtonItem;
  auto* back = new BarButtonItem(ui::Image::named("Back_Icon.png"), localized("HELP_PAGE_BACK"),
                                 this, [this] { webView_->webGoBack(); });
  auto* forward =
      new BarButtonItem(ui::Image::named("Forward_Icon.png"), localized("HELP_PAGE_FORWARD"), this,
                        [this] { webView_->webGoForward(); });
  auto* toolbar = new ui::Toolbar;
  toolbar->setBarStyle(ui::Bar::Style::BlackTranslucent);
  toolbar->setItems({BarButtonItem::flexibleSpace(this), back, BarButtonItem::flexibleSpace(this),
                     forward, BarButtonItem::flexibleSpace(this)});
  toolbar->hide();
  connect(webView_, &HelpPageView::loadEnded, toolbar, [=, this] {
    // After one link only back is enabled; after going back from there only forward is, and the
    // bar stays visible.
    back->setEnabled(webView_->canGoBack());
    forward->setEnabled(webView_->canGoForward());
    toolbar->setVisible(back->isEnabled() || forward->isEnabled());
  });
  return toolbar;
}

void WebViewLoadController::viewWillAppear(bool) {
  // Opens the address at each appearance until a load has ended. From then on the page is kept,
  // along with wherever its links have led.
  if (webView_ && !loaded_) webView_->open(content_.url);
}

void WebViewLoadController::viewWillDisappear(bool) {
  if (webView_) webView_->stopLoading();
}

}  // namespace zerb
