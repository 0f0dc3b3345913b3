// Looking after the widgets that screens hand to the kit. Internal to the kit.
#pragma once

#include <QPointer>
#include <QWidget>

namespace zerb::ui {

// Hides the view and deletes it later: it may be in the middle of sending the click that ends it.
void retire(QWidget* view);
// Retires the view in `place` and puts `view`, which may be null, there as a child of `parent`.
void replaceView(QPointer<QWidget>& place, QWidget* view, QWidget* parent);
// The size hint or, for a widget without one, the present size; within the widget's limits.
QSize wantedSize(const QWidget* view);
int wantedHeight(const QWidget* view, int width);

}  // namespace zerb::ui
