#include "screens/connections/connection_info_popup_view_controller.h"

#include "model/discovered_computers.h"
#include "platform/strings.h"
#include "screens/common/page_layout.h"
#include "ui/navigation_controller.h"

namespace zerb {
namespace {

constexpr QSize kContentSize{539, 364};
constexpr int kChoicesHeight = 312;

QWidget* makeAutomaticInfo() {
  using ui::theme::TextStyle;
  auto* page = new ColumnPage;
  page->column().addStretch();
  page->addPicture(ui::Image::named("add_automatic"));
  page->addHeading(localized("CONNECTION_POPUP_AUTO_INFO_TEXT_MIDDLE"), TextStyle::Body);
  page->addHeading(localized("CONNECTION_POPUP_AUTO_INFO_TEXT_WEBLINK_ONE"), TextStyle::Headline);
  page->addHeading(localized("CONNECTION_POPUP_AUTO_INFO_TEXT_WEBLINK_TWO"), TextStyle::Headline);
  page->addCaption(localized("CONNECTION_POPUP_AUTO_INFO_TEXT_BOTTOM"));
  page->column().addStretch();
  return page;
}

}  // namespace

ConnectionInfoPopupViewController::ConnectionInfoPopupViewController(Page page, Delegate delegate)
    : page_(page), delegate_(std::move(delegate)) {
  setPreferredContentSize(kContentSize);
  switch (page) {
    case Page::ChooseType:
      setTitle(localized("CONNECTION_POPUP_CHOOSE_TYPE"));
      choices_ = {{kAutomaticTag, localized("CONNECTION_POPUP_AUTO_INFO"),
                   "CONNECTION_POPUP_DESC_AUTO_CONNECTION", "add_automatic"},
                  {kManualTag, localized("CONNECTION_POPUP_TITLE_MANUAL_CONNECTION"),
                   "CONNECTION_POPUP_DESC_MANUAL_CONNECTION", "add_manual"}};
      break;
    case Page::ChooseMethod:
      setTitle(localized("CONNECTION_POPUP_CHOOSE_METHOD"));
      choices_ = {{kRdpTag, "RDP", "CONNECTION_POPUP_TYPE_RDP_DESC", "ipad_icon_listRDP.png"},
                  {kVncTag, "VNC", "CONNECTION_POPUP_TYPE_VNC_DESC", "ipad_icon_listVNC.png"},
                  {kBrokerTag, "VMware View", "CONNECTION_POPUP_TYPE_VMWARE_DESC",
                   "ipad_icon_listVMware.png"}};
      break;
    case Page::AutomaticInfo: setTitle(localized("CONNECTION_POPUP_AUTO_INFO")); break;
  }
}

void ConnectionInfoPopupViewController::viewDidLoad() {
  if (choices_.empty()) return fillView(view(), makeAutomaticInfo());
  table_ = new ui::TableView(ui::TableView::Style::Grouped);
  table_->setRowHeight(kChoicesHeight / numberOfRowsInSection(0));
  table_->setSource(this);
  fillView(view(), table_);
}

std::unique_ptr<ui::TableCell> ConnectionInfoPopupViewController::cellForRow(ui::IndexPath path) {
  const Choice& choice = choices_.at(path.row);
  auto cell = std::make_unique<ui::TableCell>(ui::TableCell::Style::Subtitle, choice.title,
                                              localized(choice.descriptionKey));
  cell->setTextFont(ui::theme::font(ui::theme::TextStyle::Headline));
  cell->setImage(ui::Image::named(choice.picture));
  cell->setAccessory(ui::TableCell::Accessory::Disclosure);
  return cell;
}

void ConnectionInfoPopupViewController::didSelectRow(ui::IndexPath path) {
  table_->deselectRow();
  buttonPressed(choices_.at(path.row).tag);
}

void ConnectionInfoPopupViewController::buttonPressed(int tag) {
  const bool isSignedOut = discoveredComputers().loginState() == LoginState::SignedOut;
  if (page_ == Page::ChooseMethod || (tag == kAutomaticTag && isSignedOut)) {
    if (delegate_) delegate_(page_, tag);
    return;
  }
  const Page next = tag == kAutomaticTag ? Page::AutomaticInfo : Page::ChooseMethod;
  navigationController()->pushViewController(
      std::make_shared<ConnectionInfoPopupViewController>(next, delegate_));
}

}  // namespace zerb
