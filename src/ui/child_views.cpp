/*
 * Retires and swaps child widgets, and works out the size they want within their own limits.
 */
#include "ui/child_views.h"

namespace zerb::ui {

void retire(QWidget* view) {
  if (!view) return;
  view->hide();
  // Deferred, so a view can be retired from within one of its own signals.
  view->deleteLater();
}

void replaceView(QPointer<QWidget>& place, QWidget* view, QWidget* parent) {
  if (place == view) return;
  retire(std::exchange(place, view));
  if (!view) return;
  // Must be read before setParent(), which hides the view itself.
  const bool hiddenOnPurpose =
      view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
  view->setParent(parent);
  view->setHidden(hiddenOnPurpose);
}

QSize wantedSize(const QWidget* view) {
  // Without a valid hint the current size stands in.
  const QSize hint = view->sizeHint().isValid() ? view->sizeHint() : view->size();
  return hint.expandedTo(view->minimumSize()).boundedTo(view->maximumSize());
}

int wantedHeight(const QWidget* view, int width) {
  if (!view->hasHeightForWidth()) return wantedSize(view).height();
  return qBound(view->minimumHeight(), view->heightForWidth(width), view->maximumHeight());
}

}  // namespace zerb::ui
