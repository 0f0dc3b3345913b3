/*
 * Drives the list of files saved on this device through its visible controls, from preview and
 * renaming to printing and opening connections. Tests put real files in the document folder, show
 * the home list or the session tabs and tap by text. They then check the folder itself, the
 * programs recorded by the profile or the PDF that printing produced. The reload test differs in
 * letting downloads arrive while an alert is open.
 */
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>

#include "screens/files/fixture.h"
#include "screens/files/popover_options_view.h"
#include "screens/files/remote_file_actions.h"

namespace zerb::test {
namespace {

class LocalFiles : public FileScreens {
 protected:
  // The picture is wider than tall, so its print must come out landscape, and one flat green lets
  // single pixels be checked.
  static void addPicture(const QString& name) {
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(32, 160, 64));
    ASSERT_TRUE(picture.save(LocalFileManager::getAbsolutePath(name)));
  }

  // At 72 dots per inch one painter unit is one point. The first page exists as soon as painting
  // begins, so newPage is called from the second page on, and pages = 3 gives exactly three. The
  // painter is declared after the writer and so ends first, before the writer goes away.
  static void addPdf(const QString& name, int pages) {
    QPdfWriter writer(LocalFileManager::getAbsolutePath(name));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) writer.newPage();
      painter.drawText(40, 50, QString("Page %1").arg(page));
      painter.fillRect(40, 70, 500, 680, QColor(32, 160, 64));
    }
  }

  // Answers the print dialog with "print to file" and opens the result.
  std::unique_ptr<QPdfDocument> printToPdf() {
    auto document = std::make_unique<QPdfDocument>();
    auto* dialog = window().findChild<QPrintDialog*>();
    // Without a dialog the caller gets an unloaded document with 0 pages, and the test fails on
    // that instead of on a null pointer.
    if (!dialog) return document;
    const QString path = profile_.path() + QString("/printed%1.pdf").arg(++prints_);
    auto* printers = dialog->findChild<QWidget*>("printers");
    // The entry that prints to a file comes last: with 3 entries the index is 2. The widgets are
    // found by the object names Qt gives them inside its dialog.
    printers->setProperty("currentIndex", printers->property("count").toInt() - 1);
    dialog->findChild<QLineEdit*>("filename")->setText(path);
    dialog->accept();
    settle();
    document->load(path);
    return document;
  }

  int prints_ = 0;
};

TEST_F(LocalFiles, AFileIsPreviewedRenamedPrintedMailedAndDeleted) {
  addDocument("notes.txt", "<b>Grüße</b>");
  showHomeList();
  tap("notes.txt");
  // The tags must show up as typed, here and in the print below: a text file is not treated as
  // rich text.
  EXPECT_EQ(first<QPlainTextEdit>()->toPlainText(), "<b>Grüße</b>");

  tap("Options");
  tap("Rename");
  alert()->textField()->setText("plan.txt");
  answer("OK");
  EXPECT_TRUE(sees("plan.txt"));

  tap("Options");
  tap("Print");
  EXPECT_THAT(printToPdf()->getAllText(0).text().toStdString(), testing::HasSubstr("<b>Grüße</b>"));

  tap("Options");
  tap("E-mail");
  ASSERT_EQ(profile_.startedPrograms.size(), 1);
  EXPECT_EQ(profile_.startedPrograms[0].first(), "xdg-email");
  EXPECT_TRUE(profile_.startedPrograms[0].contains(LocalFileManager::getAbsolutePath("plan.txt")));

  tap("Options");
  tap("Delete");
  EXPECT_TRUE(alertMessage().contains("plan.txt"));
  answer("OK");
  EXPECT_TRUE(sees("Files that you save from a remote computer appear here."));
}

TEST_F(LocalFiles, PicturesAndPdfAreShownAndPrintedAndOtherKindsExplained) {
  addPicture("wide.png");
  addPdf("REPORT.PDF", 3);
  addDocument("letter.doc");
  addDocument("data.zip");
  showHomeList();
  for (const auto& [name, pages] : {std::pair{"wide.png", 1}, {"REPORT.PDF", 3}}) {
    tap(name);
    EXPECT_TRUE(showsGreen()) << name;
    goBack();
    chooseOption(name, "Print");
    const auto printed = printToPdf();
    ASSERT_EQ(printed->pageCount(), pages);
    const QSizeF page = printed->pagePointSize(0);
    // One page marks the picture, which needs a landscape sheet. REPORT.PDF has 3 and must stay
    // portrait, so there both sides are false.
    EXPECT_EQ(page.width() > page.height(), pages == 1);
    EXPECT_GT(printed->render(0, {99, 99}).pixelColor(50, 50).green(), 130);
    // White paper would pass the green check with 255; red below 70 rules it out, as the fill has
    // 160 green and 32 red.
    EXPECT_LT(printed->render(0, {99, 99}).pixelColor(50, 50).red(), 70);
  }

  chooseOption("letter.doc", "Print");
  EXPECT_TRUE(alertMessage().contains("cannot be printed"));
  answer("OK");
  tap("data.zip");
  answer("Open In…");
  EXPECT_EQ(profile_.startedPrograms.value(0).value(0), "xdg-open");
}

TEST_F(LocalFiles, DeleteAndRenameKeepToTheirFileWhenTheListReloads) {
  useForm(kPhonePortrait);
  addDocument("m.txt");
  addDocument("n.txt");
  showHomeList();
  const auto downloadArrives = [this](const std::string& name) {
    agent_.addFile(name, "");
    VCRawFileDownloader::sharedInstance().addDownloadItem(QString::fromStdString(name),
                                                          LocalFileManager::getDocumentPath());
    agent_.catchUp();
  };
  // m.txt is the first file when its menu opens; b.txt then sorts ahead of it, so a remembered row
  // number would delete the wrong file. Likewise n.txt is second, after b.txt, until a.txt pushes
  // it to third.
  chooseOption("m.txt", "Delete");
  downloadArrives("b.txt");
  answer("OK");
  chooseOption("n.txt", "Rename");
  downloadArrives("a.txt");
  alert()->textField()->setText("z.txt");
  answer("OK");
  EXPECT_EQ(LocalFileManager::listFiles("/"), (QStringList{"a.txt", "b.txt", "z.txt"}));
  EXPECT_TRUE(sees("z.txt"));
}

TEST_F(LocalFiles, OnlyTheHomeListOpensConnectionsAndFoldersInheritTheFilter) {
  const QString path = addDocument("Inbox/office.rdp", "full address:s:host");
  addDocument("Inbox/other.txt");
  showHomeList();
  search("Search downloaded files", "office");
  tap("Inbox");
  EXPECT_FALSE(sees("other.txt"));
  chooseOption("office.rdp", "Preview");
  EXPECT_TRUE(first<QPlainTextEdit>());
  goBack();
  tap("office.rdp");
  EXPECT_EQ(launched_, QStringList{path});

  showSessionTabs();
  tap("Local");
  tap("Inbox");
  tap("office.rdp");
  // The same tap in a session's tab previews the file, so launched_ keeps just the one entry from
  // the home list.
  EXPECT_TRUE(first<QPlainTextEdit>());
  EXPECT_EQ(launched_.size(), 1);
}

TEST_F(LocalFiles, ADownloadCanGoStraightToMail) {
  ui::ViewController list;
  RemoteFileActions(list).perform(FileOption::LocalEmail, "C:\\Docs\\report.pdf", {});
  ASSERT_TRUE(spinUntil([&] { return !profile_.startedPrograms.isEmpty(); }));
  EXPECT_TRUE(
      profile_.startedPrograms[0].contains(LocalFileManager::getAbsolutePath("report.pdf")));
}

TEST_F(LocalFiles, TheFloatingOptionsStayInsideTheirHostAndReportAChoiceOrNone) {
  const auto host = std::make_shared<ui::ViewController>();
  show(host);
  std::vector<std::optional<FileOption>> reports;
  auto* options = new PopoverOptionsView(host->view());
  options->setDelegate([&](auto option) { reports.push_back(option); });
  options->setKeyArray({FileOption::Pause, FileOption::Cancel});
  options->setValueArray({"Pause", "Remove"});
  // Far below the host's edge: Remove can be tapped only if the view was moved back inside. Keys
  // and titles pair up by position, so Remove reports Cancel.
  options->showAtYLoc(5000, true);
  tap("Remove");
  options->showAtYLoc(0, false);
  tapAt(options, {5, 5});
  EXPECT_THAT(reports, testing::ElementsAre(FileOption::Cancel, std::nullopt));
}

TEST_F(LocalFiles, Screenshots) {
  addPicture("Garden.png");
  addPdf("Contract.pdf", 3);
  addDocument("Inbox/Office.rdp");
  addDocument("Letter.doc");
  addDocument("Notes.txt",
              "Shopping\n\n  milk\n  bread, and a line that is too long for a phone\n");
  addDocument("Clip.mp4", QByteArray::fromStdString(testMovie()));
  for (const Form form : kAllForms) {
    useForm(form);
    showHomeList();
    screenshot("files-local");
    for (const QString name : {"Garden.png", "Contract.pdf", "Letter.doc", "Notes.txt"}) {
      tap(name);
      screenshot("files-preview-" + name.section('.', -1));
      goBack();
    }
    tap("Clip.mp4");
    screenshot("files-movie-loading");
    ASSERT_TRUE(spinUntil([&] { return showsGreen() && find("Pause"); }));
    tap("Pause");
    screenshot("files-movie");
    if (find("Done")) tap("Done");
    openOptions("Notes.txt");
    screenshot("files-local-options");
  }
}

}  // namespace
}  // namespace zerb::test
