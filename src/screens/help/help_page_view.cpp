/*
 * Shows help pages in a text browser that does its own loading and keeps its own history. open(),
 * webGoBack() and webGoForward() set the position and then call loadCurrent(), which reads a
 * built-in page at once or requests one from the web. Both ways end in present(), which hands the
 * text to the document and emits loadEnded(). A clicked link comes in through follow(), which
 * decides whether it scrolls, opens here or leaves the program.
 */
#include "screens/help/help_page_view.h"

#include <QScrollBar>
#include <QStringDecoder>

#include "platform/openers.h"
#include "platform/strings.h"
#include "screens/help/help_document.h"
#include "screens/help/help_site.h"
#include "ui/scroll_view.h"
#include "ui/theme.h"

namespace zerb {
namespace {

constexpr auto kPageTimeout = std::chrono::seconds(30);

QString errorPage() {
  return platform::formatText(
      "<html><center><font size=+5 color='red'>An error occurred:<br>%@</font></center></html>",
      {localized("NO_CONNECTION_ALERT_STR_3")});
}

QString decoded(const QByteArray& html) {
  // The encoding is the one the HTML itself declares, or UTF-8 if it declares none that is known.
  QStringDecoder decoder(QStringConverter::encodingForHtml(html).value_or(QStringConverter::Utf8));
  return decoder(html);
}

}  // namespace

HelpPageView::HelpPageView() : document_(new HelpDocument(this)) {
  setDocument(document_);
  setFrameShape(QFrame::NoFrame);
  // QTextBrowser would otherwise load a clicked link itself, past follow() and history_.
  setOpenLinks(false);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setContextMenuPolicy(Qt::NoContextMenu);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  ui::enableTouchScrolling(this);
  // Queued, because following a link can replace the document, which must wait until the browser
  // has finished handling the click.
  connect(this, &QTextBrowser::anchorClicked, this, &HelpPageView::follow, Qt::QueuedConnection);
}

void HelpPageView::open(const QUrl& url) {
  // Drops the pages ahead of the current one. With three entries and position 0, the position
  // becomes 1, one entry is kept and the new one makes two. The first call goes from -1 to 0 and
  // keeps none.
  history_.resize(++position_);
  history_.append(url);
  loadCurrent();
}

void HelpPageView::showHtml(const QString& html) {
  document_->setPage(html);
}

void HelpPageView::stopLoading() {
  loader_.cancel();
  document_->stopLoading();
}

void HelpPageView::webGoBack() {
  if (!canGoBack()) return;
  --position_;
  loadCurrent();
}

void HelpPageView::webGoForward() {
  if (!canGoForward()) return;
  ++position_;
  loadCurrent();
}

void HelpPageView::resizeEvent(QResizeEvent* event) {
  const int side = std::max(0, (width() - ui::theme::kReadableWidth) / 2);
  // Changing the margins resizes the viewport again, so they are set only when they differ.
  if (viewportMargins().left() != side) setViewportMargins(side, 0, side, 0);
  QTextBrowser::resizeEvent(event);
}

void HelpPageView::follow(const QUrl& link) {
  const QUrl url = document_->baseUrl().resolved(link);
  // A link to a place in the page already shown only scrolls. It adds no history entry and loads
  // nothing.
  if (url.hasFragment() && url.matches(document_->baseUrl(), QUrl::RemoveFragment))
    scrollToAnchor(url.fragment());
  else if (isOnHelpSite(url) || isBuiltInHelp(url))
    open(url);
  else
    platform::openUrl(url);
}

void HelpPageView::loadCurrent() {
  stopLoading();
  const QUrl url = history_[position_];
  if (isBuiltInHelp(url)) return present(builtInHelp(url.fileName()), url);
  emit loadStarted();
  loader_.load({.url = url, .timeout = kPageTimeout},
               [this](const platform::UrlResponse& response) {
                 // A redirect can lead anywhere, and only the help site is shown in here.
                 const bool usable = response.succeeded() && isOnHelpSite(response.url);
                 // An empty text makes present() show the error page. The base is the address that
                 // finally answered, so relative links still resolve after a redirect.
                 present(usable ? decoded(response.body) : QString(), response.url);
               });
}

void HelpPageView::present(const QString& html, const QUrl& base) {
  document_->setPage(html.isEmpty() ? errorPage() : html, base);
  verticalScrollBar()->setValue(0);
  emit loadEnded();
}

}  // namespace zerb
