/*
 * Launches the whole application and walks through its help: the rows of the Help tab, the same
 * rows inside a session, pages from the help site, and the introduction a new user sees. Most
 * steps tap by text and compare the words of whatever page or legend is in front. The layout
 * decides the route: on a phone a page covers the rows, on a landscape tablet both are in view,
 * and on a portrait tablet the rows sit in a popover. A local web server plays the help site where
 * links and loading matter.
 */
#include <gmock/gmock.h>

#include <QScrollBar>
#include <QTextBrowser>

#include "model/settings_access.h"
#include "platform/strings.h"
#include "screens/help/help_site.h"
#include "support/app/app_test.h"
#include "support/desktop_servers.h"
#include "support/nginx.h"
#include "ui/overlay.h"
#include "ui/scroll_view.h"
#include "ui/tab_bar_controller.h"
#include "ui/table_view.h"

namespace zerb {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Help : public test::AppTest {
 protected:
  void openHelp(test::Form form) {
    test::settleProfile({test::localComputer(ConnectionKind::Rdp, "Desk", 3389)});
    launch(form);
    tap("Help");
  }

  // The text of the page or the legend in front.
  std::string shownText() {
    // A legend's words are read from its accessible description. With neither in front the result
    // is empty, which the introduction test uses to show that no page came up.
    if (auto* page = first<QTextBrowser>()) return page->toPlainText().toStdString();
    auto* legend = first<ui::ZoomScrollView>();
    return legend ? legend->accessibleDescription().toStdString() : "";
  }
  bool comesToShow(const std::string& text) {
    return test::spinUntil([&] { return shownText().find(text) != std::string::npos; });
  }

  void followLink(const QString& text) {
    auto* page = first<QTextBrowser>();
    QTextCursor cursor = page->document()->find(text);
    // find leaves the cursor behind the last letter, at the link's edge. Two back is inside the
    // link, between c and a in "local", and setPosition also drops the selection. The text must be
    // on the page.
    cursor.setPosition(cursor.position() - 2);
    page->setTextCursor(cursor);
    page->ensureCursorVisible();
    tapAt(page->viewport(), page->cursorRect(cursor).center());
    test::settle();
  }

  // pushed says that a row's page covers the list, as on a phone or in a session; Escape then
  // uncovers the list for the next row.
  void visitEveryRow(bool pushed) {
    const std::pair<const char*, const char*> rows[] = {
        {"Toolbars", "Session menu"},           {"Touch Pointer Tips", "Hold to drag"},
        {"Support Centre", "Preparing"},        {"Questions and Answers", "no sound"},
        {"Tessaravund Pro™", "made for touch"}, {"© 2026 Zerb. All rights reserved.", "small team"},
    };
    for (const auto& row : rows) {
      tap(row.first);
      EXPECT_THAT(shownText(), HasSubstr(row.second));
      if (pushed) pressKey(Qt::Key_Escape);
    }
    // An earlier visit has started the mail program too; once cleared, the list must hold exactly
    // one entry.
    profile.startedPrograms.clear();
    tap("Tell a Friend");
    EXPECT_THAT(profile.startedPrograms, ElementsAre(testing::Contains("xdg-email")));
  }
};

TEST_F(Help, EveryRowLeadsSomewhereFromTheTabAndFromASession) {
  test::VncServer server;
  test::settleProfile({test::localComputer(ConnectionKind::Vnc, "Desk", server.port())});
  for (const test::Form form : {test::kPhonePortrait, test::kTabletLandscape}) {
    const bool phone = form.device == test::Device::Phone;
    launch(form);
    tap("Help");
    visitEveryRow(phone);

    tap("My Computers");
    openComputer("Desk");
    ASSERT_TRUE(test::spinUntil([&] { return isInSession(); }));
    tap("Session menu");
    answer("Help");
    visitEveryRow(true);
    screenshot("help-in-session");
    tap("Questions and Answers");
    followLink("Support Centre");
    ASSERT_TRUE(sees("Previous page"));
    screenshot("help-page-in-session");
    pressKey(Qt::Key_Escape);
    // The Escape above left the page. A phone needs another one for the list itself, while the
    // tablet closes help with Done.
    if (phone) {
      pressKey(Qt::Key_Escape);
    } else {
      tap("Toolbars");
      tap("Done");
    }
    EXPECT_TRUE(isInSession() && sees("Session menu"));
  }
}

TEST_F(Help, TheTabletsPopoverHoldsEveryRowAndNothingBelowThem) {
  openHelp(test::kTabletPortrait);
  tap("Help");
  ui::Overlay* popover = window().topOverlay();
  auto* table = popover ? popover->findChild<ui::TableView*>() : nullptr;
  ASSERT_TRUE(table);
  // No scroll range means that no row is cut off; equal heights mean that there is no gap below
  // the last one. Neither check covers the other.
  EXPECT_EQ(table->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(table->height(), table->contentHeight());
}

TEST_F(Help, OnlyTheHelpSiteIsShownInsideAndOnlyChosenLinksLeave) {
  test::Nginx site;
  site.serve("/forums",
             R"(<p><a href="/next.html">inside</a> <a href="http://evil-localhost/">twin</a>
      <a href="file:///etc/passwd">local</a> <img src="/logo.png"> <img src="http://ads.test/a.png">)");
  site.serve("/next.html", "<p>Second page");
  profile.setService("help_site", QString("http://localhost:%1").arg(site.port()));
  openHelp(test::kPhonePortrait);
  tap("Support Centre");
  ASSERT_TRUE(comesToShow("inside"));
  EXPECT_TRUE(test::spinUntil([&] { return site.requests().size() == 2; })) << "its own picture";

  followLink("local");
  followLink("twin");
  // evil-localhost ends in the site's host name but is another host, so it goes to the browser.
  // The file link must have started nothing, or it would be listed first.
  EXPECT_THAT(profile.startedPrograms,
              ElementsAre(ElementsAre("xdg-open", "http://evil-localhost/")));
  followLink("inside");
  EXPECT_TRUE(comesToShow("Second page"));

  // Going back has to load the page again, so the dead server shows up as the error text.
  site.kill();
  tap("Previous page");
  EXPECT_TRUE(comesToShow("An error occurred"));
}

TEST_F(Help, TheDomainIsASuffixOfWholeLabels) {
  profile.setService("help_site", "https://www.zerb.test");
  // The leading www does not count: zerb.test itself and its subdomains belong to the site,
  // whatever the case or port.
  for (const char* inside : {"https://zerb.test/", "http://Support.ZERB.test:81/a"})
    EXPECT_TRUE(isOnHelpSite(QUrl(inside))) << inside;
  // Each address fails in its own way: no dot before zerb, zerb.test as a mere prefix, zerb.test
  // as the user name for host evil.test, and an ftp scheme.
  for (const char* outside : {"https://notzerb.test/", "https://zerb.test.evil.test/",
                              "https://zerb.test@evil.test/", "ftp://zerb.test/"})
    EXPECT_FALSE(isOnHelpSite(QUrl(outside))) << outside;
}

TEST_F(Help, ANewUserSeesTheIntroductionAndThenTheInformationPageOnce) {
  for (const test::Form form : {test::kTabletLandscape, test::kPhonePortrait}) {
    // The old version number brings the introduction back; it is set again for each form because
    // the settings outlive a launch.
    ConnectionManagerHelper::setSettingsItem("0.9", setting::kVersion, false);
    launch(form);
    EXPECT_FALSE(sees("Settings"));
    tap("Connect Manually");
    ASSERT_TRUE(comesToShow("Getting started"));
    // Asks for the page at the next launch too. The second launch leaves this alone, so the third
    // shows no page.
    tap("Show next time");
    tap("OK");
    tap("Settings");
    tap("My Computers");
    EXPECT_EQ(shownText(), "");

    launch(form);
    tap("Connect Manually");
    ASSERT_TRUE(comesToShow("Getting started"));
    tap("OK");

    launch(form);
    tap("Connect Manually");
    EXPECT_TRUE(test::spinUntil([&] { return sees("Settings"); }));
    EXPECT_EQ(shownText(), "");
  }
}

TEST_F(Help, Screenshots) {
  for (const test::Form form : test::kAllForms) {
    ConnectionManagerHelper::setSettingsItem("0.9", setting::kVersion, false);
    launch(form);
    screenshot("intro-welcome");
    tap("Set Up Discovery");
    screenshot("intro-sign-in");
    tap("Connect Manually");
    ASSERT_TRUE(comesToShow("Getting started"));
    screenshot("information");
    tap("OK");
    tap("Help");
    screenshot("help");
    if (form.device == test::Device::Tablet && form.orientation == ui::Orientation::Portrait) {
      tap("Help");
      screenshot("help-master");
      pressKey(Qt::Key_Escape);
    }
    // On a portrait tablet the rows are reached through the popover, so Help is tapped before each
    // choice.
    const auto choose = [&](const char* row) {
      if (form.device == test::Device::Tablet && form.orientation == ui::Orientation::Portrait)
        tap("Help");
      tap(row);
    };
    for (const auto& [row, name] : {std::pair{"Touch Pointer Tips", "help-pointer"},
                                    {"Toolbars", "help-toolbars"},
                                    {"Support Centre", "help-page"}}) {
      choose(row);
      screenshot(name);
      if (form.device == test::Device::Phone) pressKey(Qt::Key_Escape);
    }
  }
}

}  // namespace
}  // namespace zerb
