/*
 * Lays out a modal sheet from a Content value: a backdrop bar on top, a help page in the middle
 * and a row of buttons below. The view type picks the buttons, either a Cancel button or a check
 * box beside OK. OK dismisses the sheet and then reports to the completion, while Cancel only
 * dismisses.
 */
#include "screens/help/info_page_view_controller.h"

#include <QBoxLayout>

#include "model/device_queries.h"
#include "platform/strings.h"
#include "screens/help/help_page_view.h"
#include "screens/help/help_site.h"
#include "ui/bars.h"
#include "ui/controls.h"

namespace zerb {
namespace {

constexpr int kBackdropHeight = 132;
// The sheet's preferred height of 470 is just enough to show the backdrop. At the limit of 460,
// the page and the buttons share the 328 left below it.
constexpr int kLeastHeightForBackdrop = 460;
constexpr QSize kSheetSize{540, 470};
constexpr int kButtonWidth = 96;

}  // namespace

InfoPageViewController::InfoPageViewController(Content content, Completion infoPageDismissed)
    : content_(std::move(content)), infoPageDismissed_(std::move(infoPageDismissed)) {
  setModalPresentationStyle(ui::ModalStyle::FormSheet);
  setPreferredContentSize(kSheetSize);
}

InfoPageViewController::Content InfoPageViewController::welcomeContent() {
  // The file name is itself a localized string, so each language can name its own page.
  QString html = builtInHelp(localized("INFO_PAGE_HTML_FILENAME") + ".html");
  // The page holds a marker where the name of the style sheet belongs, so one HTML file serves
  // both phone and tablet. If the file can't be read, the text is empty and the replacement does
  // nothing.
  html.replace("<!REPLACE_CSS_FILENAME_HERE>", ConnectionManagerHelper::isDeviceIPad()
                                                   ? "qvintro_css_ipad.css"
                                                   : "qvintro_css_iphone.css");
  return {.htmlString = html, .backgroundImageName = "info_backdrop.png"};
}

void InfoPageViewController::viewDidLoad() {
  // Made even when there is no image, as viewDidLayout() uses it without a test.
  backdrop_ = new ui::Toolbar;  // A sheet that starts with a bar gives its corners that colour.
  backdrop_->setFixedHeight(kBackdropHeight);
  if (!content_.backgroundImageName.isEmpty()) {
    (new QHBoxLayout(backdrop_))
        ->addWidget(new ui::ImageView(ui::Image::named(content_.backgroundImageName)));
  }
  auto* page = new HelpPageView;
  page->showHtml(content_.htmlString.isEmpty() ? builtInHelp(content_.fileName + ".html")
                                               : content_.htmlString);

  auto* layout = new QVBoxLayout(view());
  layout->setContentsMargins({});
  layout->setSpacing(0);
  layout->addWidget(backdrop_);
  // The page alone has a stretch factor, so it takes the height that the backdrop and the buttons
  // leave.
  layout->addWidget(page, 1);
  layout->addWidget(makeButtons());
}

void InfoPageViewController::viewDidLayout() {
  // On a low view the backdrop gives its 132 to the text. This is decided again at each layout, so
  // turning the device can bring it back.
  backdrop_->setVisible(view()->height() >= kLeastHeightForBackdrop);
}

QWidget* InfoPageViewController::makeButtons() {
  using namespace ui::theme;
  auto* bar = new QWidget;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(kMargin, kSpacing, kMargin, kSpacing);
  auto* ok = new ui::Button(localized("LABEL_FOR_OK"));
  ok->setMinimumWidth(kButtonWidth);

  if (content_.viewType == ViewType::OkOrCancel) {
    auto* cancel = new ui::Button(localized("LABEL_FOR_CANCEL"), ui::Button::Style::Tinted);
    connect(cancel, &QAbstractButton::clicked, this, [this] { dismissModalViewController(); });
    // There is no check box in this form, and nullopt tells the completion so, as distinct from an
    // unchecked box.
    connect(ok, &QAbstractButton::clicked, this, [this] { okPressed(std::nullopt); });
    layout->addWidget(cancel);
  } else {
    auto* check = new ui::Button(localized("INFO_PAGE_SHOW_NEXT_TIME"), ui::Button::Style::Plain);
    // The box starts unchecked, so pressing OK straight away reports false: don't show the page
    // next time.
    check->setCheckable(true);
    check->setImage(ui::Image::symbol("square"));
    // A plain button doesn't show its checked state as a box would, so the symbol is changed with
    // it.
    connect(check, &QAbstractButton::toggled, this, [check](bool on) {
      check->setImage(ui::Image::symbol(on ? "check-square-fill" : "square"));
    });
    connect(ok, &QAbstractButton::clicked, this, [this, check] { okPressed(check->isChecked()); });
    layout->addWidget(check);
  }
  layout->addStretch();
  layout->addWidget(ok);
  view()->setFocusProxy(ok);
  return bar;
}

void InfoPageViewController::okPressed(std::optional<bool> showNextTime) {
  // The dismissal comes first, so the completion is called when the sheet has already been told to
  // go. The completion is a member, so this object must still exist after that call.
  dismissModalViewController();
  if (infoPageDismissed_) infoPageDismissed_(showNextTime);
}

}  // namespace zerb
