#include <gmock/gmock.h>

#include "model/file_browser_helper.h"
#include "model/local_file_manager.h"
#include "platform/files.h"
#include "support/qt/test_profile.h"

namespace zerb::test {
namespace {

using namespace LocalFileManager;
using testing::ElementsAre;

class Documents : public testing::Test {
 protected:
  QString add(const QString& relativePath) {
    const QString path = getAbsolutePath(relativePath);
    EXPECT_TRUE(platform::writeFileAtomically(path, relativePath.toUtf8()));
    return path;
  }
  std::vector<std::string> listing(const QString& filter = {}) {
    std::vector<std::string> names;
    for (const ListRow& row : getJsonTableViewFileArray("/", filter))
      names.push_back(*row.name.text + (row.type == ListRow::kFolder ? "/" : ""));
    return names;
  }

  TestProfile profile_;
};

TEST_F(Documents, ListsFoldersThenFilesAndFiltersAtAnyDepth) {
  for (const char* path : {"ab.txt", "xABCx", ".abc", "a.download", "b.DOWNLOAD", "Slides.KEY/data",
                           "x/sub/.ABCD.txt", "y/other", ".hidden/abc"})
    add(path);
  EXPECT_THAT(listing(),
              ElementsAre("x/", "y/", "a.download", "ab.txt", "b.DOWNLOAD", "Slides.KEY", "xABCx"));
  EXPECT_THAT(listing("abc"), ElementsAre("x/", "xABCx"));
}

TEST_F(Documents, RenamingNeitherLeavesTheFolderNorReplaces) {
  const QString file = add("sub/a.txt");
  const QString other = add("sub/b.txt");
  for (const char* name : {"b.txt", "../a.txt", "..", ".", "", "x/y", "x\\y", "/tmp/a.txt"})
    EXPECT_FALSE(renameFileWithAbsolutePath(file, name)) << name;
  EXPECT_EQ(platform::readWholeFile(other).data, "sub/b.txt");
  EXPECT_TRUE(renameFileWithAbsolutePath(file, "c.txt"));
  EXPECT_EQ(listFiles("sub"), (QStringList{"b.txt", "c.txt"}));

  ASSERT_TRUE(QFile::link(getAbsolutePath("sub"), getAbsolutePath("link.app")));
  EXPECT_TRUE(deleteFileWithAbsolutePath(getAbsolutePath("link.app")));
  EXPECT_TRUE(QFile::exists(other));
}

TEST_F(Documents, AFileHasTheKindOfTheFirstRuleThatHolds) {
  using enum FileKind;
  const std::tuple<const char*, FileKind, FileKind> cases[] = {
      {"Inbox/photo.jpg", HomeInbox, Inbox},
      {"Inbox2.txt", Printable, Printable},
      {"Reports/Inbox/x.txt", Printable, Printable},
      {"office.RDP", Connection, Printable},
      {"NOTES.RTFD.ZIP", Printable, Printable},
      {"Budget.zip", OtherLocal, OtherLocal},
      {"song.MP3", Playable, Playable},
  };
  for (const auto& [name, atHome, elsewhere] : cases) {
    EXPECT_EQ(FileBrowserHelper::kindOfListedFile(add(name), true), atHome) << name;
    EXPECT_EQ(FileBrowserHelper::kindOfListedFile(add(name), false), elsewhere) << name;
  }
  EXPECT_TRUE(isRemoteFilePrintable("C:\\a.JPG"));
  EXPECT_FALSE(isRemoteFilePrintable("C:\\a.jpeg"));
}

}  // namespace
}  // namespace zerb::test
