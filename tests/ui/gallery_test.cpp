// Screenshots of the kit's pieces, put together as an application would.
#include <QVBoxLayout>

#include "platform/device.h"
#include "support/qt/screen_test.h"
#include "ui/certificate_question.h"
#include "ui/navigation_controller.h"
#include "ui/picker.h"
#include "ui/progress_hud.h"
#include "ui/sample_screens.h"
#include "ui/scroll_view.h"
#include "ui/split_view_controller.h"
#include "ui/tab_bar_controller.h"

namespace zerb::test {
namespace {

using namespace ui;
using System = BarButtonItem::System;

// Used twice: as the list in the first tab, and as the screen beneath the form in the modal sheet.
class Computers : public NameList {
 public:
  Computers()
      : NameList({"Office PC", "Studio", "Build server in the basement of the east wing",
                  "Living room"}) {
    setTitle("Computers");
    tabBarItem()->setImage(Image::named("Computers_icon.png"));
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(System::Edit, this));
    navigationItem()->setRightBarButtonItem(new BarButtonItem(System::Add, this));
  }

  QString titleForHeaderInSection(int) override { return "Saved computers"; }
  int heightForRow(IndexPath) override { return 60; }
  void willDisplayCell(TableCell& cell, IndexPath path) override {
    cell.setImage(Image::named("app-icon"));
    // Rows 0 and 1 get the second text and rows 2 and 3 do not, so one picture shows both kinds.
    if (path.row < 2) cell.setDetailText("In use by Kitchen tablet");
  }
};

// A fixed form of seven rows, each with a different mix of text, accessory and control. It fills
// the second tab, the detail side of the split view and the top of the modal sheet.
class SettingsForm : public TableViewController {
 public:
  SettingsForm() : TableViewController(TableView::Style::Grouped) { setTitle("Settings"); }

  int numberOfSections() override { return 2; }
  int numberOfRowsInSection(int section) override { return section == 0 ? 3 : 4; }
  QString titleForHeaderInSection(int section) override {
    return section == 0 ? "Connection" : "Sound and display";
  }
  QString titleForFooterInSection(int section) override {
    return section == 0
               ? "The address can be a name or a number. Ask your administrator if you are unsure."
               : "";
  }
  std::unique_ptr<TableCell> cellForRow(IndexPath path) override {
    static const QStringList titles{"Name",   "Address", "Console session", "Wallpaper",
                                    "Volume", "Stereo",  "Account"};
    // Numbers the rows through both sections. The factor 3 is the row count of section 0, so
    // section 1, row 2 gives 1 * 3 + 2 = 5, which is "Stereo". A change to either row count has to
    // be matched here and in the titles, which must cover 3 + 4 = 7 rows.
    const int index = path.section * 3 + path.row;
    auto cell = std::make_unique<TableCell>(TableCell::Style::Value, titles[index],
                                            index == 1 ? "office.example.org" : "");
    if (index == 0) cell->setContentView(new TextField("Required", TextField::Style::Bare));
    if (index == 1) cell->setAccessory(TableCell::Accessory::Disclosure);
    // The comparison passes true for "Console session" and false for "Wallpaper", so the form
    // holds a switch of each kind.
    if (index == 2 || index == 3) cell->setAccessoryView(new Switch(index == 2));
    if (index == 4) cell->setContentView(new Slider(0, 10, 6));
    if (index == 5) cell->setAccessory(TableCell::Accessory::Checkmark);
    if (index == 6) cell->setAccessoryView(new Button("Sign In", Button::Style::Tinted));
    return cell;
  }
};

class Controls : public ViewController {
 public:
  Controls() { setTitle("Controls"); }

 private:
  void viewDidLoad() override {
    auto* layout = new QVBoxLayout(view());
    layout->setContentsMargins({});
    layout->setSpacing(0);
    auto* scrollView = new ScrollView;
    scrollView->setWidget(makePage());
    layout->addWidget(new SearchBar);
    // Only the scroll view has a stretch factor, so it takes the height that the search bar and
    // the toolbar leave over.
    layout->addWidget(scrollView, 1);
    layout->addWidget(makeToolbar());
  }

  static QWidget* makePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* progress = new ProgressBar;
    progress->setProgress(0.4);
    auto* spinner = new Spinner;
    spinner->startAnimating();
    auto* disabled = new Button("Unavailable");
    disabled->setEnabled(false);
    const QList<QWidget*> widgets{new Label("A title", theme::TextStyle::Title),
                                  new Button("Connect"),
                                  new Button("Not Now", Button::Style::Tinted),
                                  disabled,
                                  progress,
                                  spinner,
                                  new Picker({"English", "French", "German"})};
    // The layout belongs to the page, so adding a widget also makes the page its parent and owner.
    for (QWidget* widget : widgets) layout->addWidget(widget);
    // This reaches the picker through its place in the list, so the picker has to stay the last
    // entry.
    widgets.last()->setMinimumHeight(180);
    return page;
  }

  Toolbar* makeToolbar() {
    BarButtonItems items;
    for (const char* title : {"Ctrl", "Alt", "Esc"}) {
      items << new BarButtonItem(title, this);
      // The size is read after the item was added: it is 1 for "Ctrl", which gets Done, and 2 and
      // 3 for "Alt" and "Esc", which get Bordered.
      items.last()->setStyle(items.size() == 1 ? BarButtonItem::Style::Done
                                               : BarButtonItem::Style::Bordered);
    }
    items << BarButtonItem::flexibleSpace(this);
    // The name goes in twice, for the symbol and for the item, and shootOverlays() later looks for
    // "gear".
    for (const char* icon : {"keyboard", "mouse", "camera", "gear"})
      items << new BarButtonItem(Image::symbol(icon), icon, this);
    auto* toolbar = new Toolbar;
    toolbar->setItems(items);
    return toolbar;
  }
};

// Builds a small application and photographs it. showApplication() has to run first, since it sets
// the two members that the others use, and shootOverlays() relies on the tab that shootScreens()
// leaves selected.
class KitGallery : public ScreenTest {
 protected:
  // The order of the pages fixes the tab numbers that shootScreens() selects: 0 is the computers,
  // 1 the settings, 2 the controls and 3 the downloads.
  void showApplication() {
    computers = std::make_shared<Computers>();
    ViewControllerPtr home = std::make_shared<NavigationController>(computers);
    if (platform::isTablet()) home = inSplitView(home);
    std::vector<ViewControllerPtr> pages{home};
    const auto addTab = [&](ViewControllerPtr page, const char* image) {
      page->tabBarItem()->setImage(Image::named(image));
      pages.push_back(std::make_shared<NavigationController>(page));
    };
    addTab(std::make_shared<SettingsForm>(), "Settings_icon.png");
    addTab(std::make_shared<Controls>(), "info_icon.png");
    addTab(std::make_shared<ViewController>(), "LocalFiles.png");
    // The last page is by now the navigation controller that addTab() put around the empty screen,
    // so the title and the badge are set on that wrapper.
    pages.back()->setTitle("Downloads");
    pages.back()->tabBarItem()->setBadgeValue("3");
    tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers(pages);
    show(tabs);
  }

  // Puts the list beside a form of its own. The split view becomes the tab's page in place of the
  // list's navigation controller, so it gets the same title and picture.
  static ViewControllerPtr inSplitView(ViewControllerPtr master) {
    auto detail = std::make_shared<SettingsForm>();
    auto split = std::make_shared<SplitViewController>();
    split->setViewControllers(master, std::make_shared<NavigationController>(detail));
    split->setTitle("Computers");
    split->tabBarItem()->setImage(Image::named("Computers_icon.png"));
    // The detail is the connection's context, so Qt drops the connection when the detail is
    // destroyed and the raw page pointer is not used after that.
    QObject::connect(split.get(), &SplitViewController::willHideViewController, detail.get(),
                     [page = detail.get()](BarButtonItem* item) {
                       item->setTitle("Show List");
                       page->navigationItem()->setLeftBarButtonItem(item);
                     });
    return split;
  }

  void shootScreens() {
    // The button is there only when the split view has hidden its master; the tap then brings the
    // list up for the next pictures.
    if (sees("Show List")) tap("Show List");
    computers->tableView()->selectRow({0, 1});
    screenshot("kit-list");
    computers->tableView()->setEditing(true);
    tap("Delete Office PC");
    screenshot("kit-list-editing");
    computers->tableView()->setEditing(false);
    // A list opened through "Show List" may still lie above the tabs, and it has to go before the
    // other tabs are photographed.
    if (window().topOverlay()) pressKey(Qt::Key_Escape);
    tabs->setSelectedIndex(1);
    screenshot("kit-grouped");
    tabs->setSelectedIndex(2);
    screenshot("kit-controls");

    // A second list is made because a screen lives in one container at a time; using the member
    // here would take it out of the first tab.
    auto sheet = std::make_shared<NavigationController>(std::make_shared<Computers>());
    auto form = std::make_shared<SettingsForm>();
    form->navigationItem()->setRightBarButtonItem(new BarButtonItem(System::Save, form.get()));
    // The form is pushed above the list, so the sheet shows a screen that has one to go back to.
    sheet->pushViewController(form);
    sheet->setModalPresentationStyle(ModalStyle::FormSheet);
    tabs->presentModalViewController(sheet);
    screenshot("kit-modal");
    tabs->dismissModalViewController();
  }

  // Each question is answered before the next one opens, so every picture has a single overlay
  // above the controls tab.
  void shootOverlays() {
    auto* prompt = new Alert("Password", "Enter the password of Office PC.", {"Cancel", "Connect"});
    prompt->addTextField("Password", true);
    prompt->show();
    type("secret");
    screenshot("kit-alert");
    answer("Cancel");

    // Only the picture matters here, so the callback ignores the answer.
    askToTrustCertificate({"office.example.org", 3389, QString("3fa2c9e1").repeated(8), "CN=office",
                           "self-signed certificate", true},
                          nullptr, [](bool) {});
    screenshot("kit-certificate");
    answer("Cancel");

    auto* sheet =
        new ActionSheet("Session", {"Disconnect", "Browse Files", "Take Snapshot", "Help"});
    // The index counts in the titles given above, so 0 is "Disconnect".
    sheet->setDestructiveButtonIndex(0);
    sheet->addCancelButton("Cancel");
    // The sheet points at a button in the toolbar of the controls screen, so tab 2 must still be
    // selected.
    sheet->showFromRect({}, find("gear"));
    screenshot("kit-action-sheet");
    answer("Cancel");

    // A local object, so it is gone when the function returns and does not reach into the next
    // form's pictures.
    ProgressHud hud;
    hud.setLogo(Image::named("zerb-logo-white.png"));
    hud.setLabelText("Connecting…");
    hud.setCancelTitle("Cancel");
    hud.show();
    screenshot("kit-progress");
  }

  // Kept so that shootScreens() can reach the table inside its containers; each form replaces both
  // members.
  std::shared_ptr<Computers> computers;
  std::shared_ptr<TabBarController> tabs;
};

TEST_F(KitGallery, Screenshots) {
  // The form is set before the application is built, because showApplication() asks then whether
  // the device is a tablet.
  for (const auto form : kAllForms) {
    useForm(form);
    showApplication();
    shootScreens();
    shootOverlays();
  }
}

}  // namespace
}  // namespace zerb::test
