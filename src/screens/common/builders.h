// Ready-made pieces that keep the screens alike. The caller owns what is returned, until it gives
// it a parent.
#pragma once

#include <QSize>

#include "ui/bars.h"
#include "ui/controls.h"

namespace zerb {

namespace ConnectionManagerHelper {

// A button with white text on the accent colour, or with dark text on a light one. `action` runs
// for as long as `target` exists.
ui::Button* createButtonWithTitle(const QString& title, QObject* target, ui::Action action,
                                  bool darkTextColor = false);

// Centred, muted text that explains what stands above it.
ui::Label* createTableViewSectionFooterLabel(const QString& text);

// A toolbar with the maker's logo, which can be pressed, in its middle.
ui::Toolbar* createToolbarWithZerbLogoAtCenter(ui::Action action);

// The size of the window as it is turned now.
QSize getTrueDeviceWidthHeightBasedOnOrientation();

}  // namespace ConnectionManagerHelper

// Wraps the label's text at that width and sizes the label to it, for use outside a layout.
void sizeToFitFixedWidth(QLabel& label, int width);

// A label with a white line along its bottom edge.
class UnderlineLabel : public ui::Label {
 public:
  using Label::Label;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zerb
