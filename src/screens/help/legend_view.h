// A help picture: a legend of the session's toolbars or pointer, which can be panned and zoomed.
#pragma once

#include "ui/scroll_view.h"

namespace zerb {

class HelpDocument;

// It is drawn from the session screen's own artwork, at the width that there is room for.
class LegendView : public ui::ZoomScrollView {
 public:
  explicit LegendView(const QString& imageName);

 private:
  void resizeEvent(QResizeEvent* event) override;

  HelpDocument* document_;
};

}  // namespace zerb
