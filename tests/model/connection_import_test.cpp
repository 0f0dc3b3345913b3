/*
 * Tests how a connection file becomes login details, and how a file from outside is copied into
 * the Inbox. References go through getUrlParams(), which may answer later, so the fixture waits
 * for its callback; imports return the path of the copy at once. The tests cover encodings, line
 * ends, limits on values, which local paths and schemes are accepted, and that the copy holds no
 * password in the clear although opening it still gives one.
 */
#include "model/connection_import.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QStringEncoder>
#include <QUrl>

#include "platform/files.h"
#include "platform/profile.h"
#include "support/nginx.h"
#include "support/qt/screen_test.h"
#include "support/qt/test_profile.h"

namespace zerb {
namespace {

// Packs many reading rules into one text. Names and types match in any letter case, " 1280px"
// reads as 1280, and the later of two addresses wins. A username of type i is ignored, blanks
// around a text stay, and a value may itself hold colons. The ü tells the encodings apart, and the
// last line has no line end.
const QString kFile =
    "screen mode id:i:2\r\n"
    "DesktopWidth:i: 1280px\r\n"
    "desktopheight:i:720\r\n"
    "\r\n"
    "full address:s:a-longer-first-name\r\n"
    "FULL ADDRESS:S:office.example\r\n"
    "server port:i:3390\r\n"
    "username:i:ignored\r\n"
    "domain:s: Büro \r\n"
    "alternate shell:s:C:\\Tools\\app.exe /x\r\n"
    "disable themes:i:1\r\n"
    "tessaravund password:s:p:w";

QByteArray encoded(QStringConverter::Encoding encoding, bool withMark = false) {
  using Flag = QStringConverter::Flag;
  return QStringEncoder(encoding, withMark ? Flag::WriteBom : Flag::Default)(kFile);
}

class ConnectionImportTest : public testing::Test {
 protected:
  // The outer optional tells whether the callback has come, the inner one whether the reference
  // was accepted. A callback that fails to come is reported here and then returned as a refusal.
  std::optional<ConnectionLoginInfo> open(const QString& reference) {
    std::optional<std::optional<ConnectionLoginInfo>> result;
    ConnectionManagerHelper::getUrlParams(reference, loader_,
                                          [&](const auto& info) { result = info; });
    EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }));
    return result.value_or(std::nullopt);
  }

  // Each call overwrites the same file in Documents, which keeps the last content, passwords
  // included, until the next call.
  std::optional<ConnectionLoginInfo> openContent(const QByteArray& content) {
    const QString path = platform::documentsFolder() + "/file.rdp";
    platform::writeFileAtomically(path, content);
    return open(path);
  }

  // A failed ASSERT leaves only this helper, not the calling test, which goes on with its next
  // step.
  static void expectTheOffice(const std::optional<ConnectionLoginInfo>& info) {
    ASSERT_TRUE(info);
    EXPECT_EQ(info->host, "office.example");
    EXPECT_EQ(info->port, 3390);
    EXPECT_EQ(info->resolution, QSize(1280, 720));
    EXPECT_EQ(info->shell, "C:\\Tools\\app.exe /x");
    EXPECT_EQ(info->domain, " Büro ");
    EXPECT_EQ(info->username, "");
    EXPECT_EQ(info->password, "p:w");
    EXPECT_EQ(info->disableThemes, 1);
    EXPECT_EQ(info->disableWallpaper, 0);
  }

  test::TestProfile profile_;
  platform::UrlLoader loader_;
};

TEST_F(ConnectionImportTest, ReadsEveryEncodingFromDiskAndFromAServer) {
  using Codec = QStringConverter;
  const test::Nginx server;
  const QString url = QString::fromStdString(server.url("/file.rdp"));
  for (const QByteArray& content :
       {encoded(Codec::Utf16LE, true), encoded(Codec::Utf16LE, true) + QByteArray(2, 0),
        encoded(Codec::Utf16BE, true), encoded(Codec::Utf16LE), encoded(Codec::Utf16BE),
        encoded(Codec::Utf8), encoded(Codec::Utf8, true), encoded(Codec::Latin1)}) {
    SCOPED_TRACE(content.left(6).toHex().toStdString());
    expectTheOffice(openContent(content));
    // The same bytes must give the same result when they come over HTTP.
    server.serve("file.rdp", content.toStdString());
    expectTheOffice(open(url));
  }
}

TEST_F(ConnectionImportTest, RefusesBadPortsAndReplacesAbsurdSizes) {
  const QByteArray host = "full address:s:h\n";
  EXPECT_EQ(openContent(host)->port, 3389);
  EXPECT_EQ(openContent(host + "server port:i:65535")->port, 65535);
  // The last number is 4294967296 + 3389: cut to 32 bits it would turn into the valid port 3389,
  // so the range has to be checked before narrowing.
  for (const char* port : {"65536", "-1", "4294970685"}) {
    EXPECT_FALSE(openContent(host + "server port:i:" + port)) << port;
  }
  // Without a usable size the session fits the window, on either kind of device.
  for (const char* height : {"0", "-768", "7", "100000"}) {
    EXPECT_EQ(openContent(host + "desktopwidth:i:1024\ndesktopheight:i:" + height)->resolution,
              QSize(0, 0));
  }
  platform::setDeviceKind(platform::DeviceKind::Tablet);
  EXPECT_EQ(openContent(host)->resolution, QSize(0, 0));
  EXPECT_EQ(openContent(host + "desktopwidth:i:1024")->resolution, QSize(0, 0));
  EXPECT_FALSE(openContent("username:s:no host"));
  // The length is given because the first byte is a NUL, which would otherwise end the string at
  // once.
  EXPECT_FALSE(openContent(host + QByteArray("\0\1\2", 3)));
}

// Only a file URL is decoded, and only once: a path is the name of its file, percent signs and all.
// A file URL's host may be localhost, in any letter case: this computer.
TEST_F(ConnectionImportTest, ALocalReferenceCannotLeaveDocuments) {
  const QString documents = platform::documentsFolder();
  const QString outside = platform::dataFolder() + "/outside.rdp";
  // Its name, decoded, would be a way into Documents.
  const QString spelling = platform::dataFolder() + "/elsewhere/..%2FDocuments%2FInbox%2Fa b.rdp";
  // A name beyond the first plane, escaped in a URL as its UTF-8 bytes.
  const QString astral = QString::fromUtf8("/\U0001F600 \U00020000.rdp");
  const QString astralEscaped = "/%F0%9F%98%80%20%F0%A0%80%80.rdp";
  // The files hold the same valid content, so a reference refused below is refused for where it
  // leads or how it is written, not for what the file says. The name 5%20.rdp really contains a
  // percent sign.
  for (const QString& path :
       {outside, spelling, documents + "/Inbox/a b.rdp", documents + "/5%20.rdp",
        documents + "/5%00.rdp", documents + astral}) {
    platform::writeFileAtomically(path, kFile.toUtf8());
  }
  // Lies in Documents but leads out of it, so a check of the spelling alone would accept it.
  QFile::link(outside, documents + "/link.rdp");
  // A way into Documents that does not spell it.
  const QString shelf = platform::dataFolder() + "/shelf";
  // The opposite case: the path looks foreign but leads into Documents, so references through it
  // are accepted.
  QFile::link(documents, shelf);
  // Escapes the path completely, percent signs included: "5%20.rdp" becomes "5%2520.rdp", and a
  // single decoding gives the file's real name again.
  const auto fileUrl = [](const QString& path, const QString& scheme = "file",
                          const QString& host = {}) {
    return scheme + "://" + host + QUrl::fromLocalFile(path).path(QUrl::FullyEncoded);
  };

  // A file URL with a foreign folder before Documents/ is accepted by the part that follows, which
  // is looked up in this profile's Documents. "anywhere%2500" decodes once to the plain text
  // "anywhere%00", which holds no NUL.
  for (const QString& reference : QStringList{
           "file:///anywhere/Documents/Inbox/a%20b.rdp", documents + "/5%20.rdp",
           fileUrl(documents + "/5%20.rdp"), fileUrl(documents + "/5%20.rdp", "FILE"),
           fileUrl(documents + "/Inbox/a b.rdp", "File"),
           "fIlE:///anywhere/Documents/Inbox/a%20b.rdp", fileUrl(shelf + "/5%20.rdp"),
           fileUrl(shelf + "/5%20.rdp", "file", "localhost"),
           fileUrl(shelf + "/Inbox/a b.rdp", "FILE", "LocalHost"),
           fileUrl(documents + "/5%20.rdp", "file", "LOCALHOST"), documents + "/5%00.rdp",
           fileUrl(documents + "/5%00.rdp"), "file:///anywhere%2500/Documents/Inbox/a%20b.rdp",
           fileUrl(documents + astral), "FILE:///anywhere/Documents" + astralEscaped}) {
    EXPECT_TRUE(open(reference)) << qPrintable(reference);
  }
  // A plain path gets neither decoding nor the lookup by what follows Documents/, so the foreign
  // path and "a%20b.rdp" name nothing here. The URL built by hand from "5%20.rdp" decodes to "5
  // .rdp", which does not exist. Schemes that merely begin with "file" are not file URLs.
  for (const QString& reference : QStringList{
           outside, "file://" + outside, documents + "/../outside.rdp",
           "/x/Documents/%2e%2e/outside.rdp", "/x/Documents/Inbox%2F..%2F..%2Foutside.rdp",
           documents + "/link.rdp", "tessaravund:file://" + outside,
           "/anywhere/Documents/Inbox/a b.rdp", documents + "/Inbox/a%20b.rdp", spelling,
           fileUrl(spelling), "file://" + documents + "/5%20.rdp",
           "files:///anywhere/Documents/Inbox/a%20b.rdp",
           "filex:///anywhere/Documents/Inbox/a%20b.rdp", fileUrl(documents + "/5%20.rdp", "files"),
           fileUrl(documents + "/5%20.rdp", "FILESYSTEM"), "file", "Documents/Inbox/a b.rdp",
           fileUrl(outside, "file", "localhost"),
           // No name holds a NUL: these name no file, not the one whose name ends before it.
           fileUrl(documents + "/5%20.rdp") + "%00x.rdp",
           fileUrl(shelf + "/5%20.rdp", "file", "localhost") + "%00x.rdp",
           "file:///anywhere/Documents/Inbox/a%20b.rdp%00x.rdp",
           documents + "/5%20.rdp" + QChar(0) + "x.rdp",
           // Nor by what follows their Documents/, nor when the NUL is in the host.
           "file:///anywhere%00/Documents/Inbox/a%20b.rdp",
           "FILE://LocalHost/anywhere%00/Documents/Inbox/a%20b.rdp",
           "file://anywhere%00/Documents/Inbox/a%20b.rdp",
           "file://x%00" + fileUrl(shelf).mid(7) + "/5%2520.rdp",
           QString("file:///anywhere") + QChar(0) + "/Documents/5%2520.rdp",
           "file:///anywhere%00/Documents" + astralEscaped}) {
    EXPECT_FALSE(open(reference)) << qPrintable(reference);
  }
}

TEST_F(ConnectionImportTest, AFileFromOutsideIsKeptWithoutItsPasswordYetItsCopyGivesIt) {
  using ConnectionManagerHelper::importConnectionFile;
  using Codec = QStringConverter;
  // Stands before kFile's own password line. The reader takes the later one, "p:w", but both must
  // be missing from the copy.
  const QString earlier = "TESSARAVUND PASSWORD:S:earlier-secret\r\n";
  // The second says that it is UTF-8 and then is not.
  const QByteArray contents[] = {
      QStringEncoder(Codec::Utf16LE, Codec::Flag::WriteBom)(earlier + kFile),
      "\xEF\xBB\xBF" + QStringEncoder(Codec::Latin1)(earlier + kFile)};
  for (const QByteArray& content : contents) {
    // The loop variable has to be a reference, as its address gives the index: 0 for the first
    // content, 1 for the second.
    const QString name = QString("outside-%1.rdp").arg(&content - contents);
    const QString outside = platform::dataFolder() + '/' + name;
    platform::writeFileAtomically(outside, content);
    const QString copy = importConnectionFile(outside).path;
    ASSERT_EQ(copy, platform::inboxFolder() + '/' + name);
    for (const char* secret : {"p:w", "earlier-secret"}) {
      // The search covers the whole profile and may find the secret in the original only.
      EXPECT_THAT(profile_.filesContaining(secret), testing::ElementsAre(outside)) << secret;
    }
    // Still expects the password "p:w", although the copy no longer contains it: it must have been
    // kept apart, in a form that the search for plain text does not find.
    expectTheOffice(open(copy));
    EXPECT_EQ(importConnectionFile(outside).path, copy) << "the same file keeps its one copy";
    // Importing the copy itself gives the same path and makes no second copy.
    EXPECT_EQ(importConnectionFile(copy).path, copy);
    // The next round searches for the same secrets and would otherwise find this file too.
    QFile::remove(outside);
  }
  EXPECT_EQ(importConnectionFile(platform::dataFolder() + "/missing.rdp").path, "");
}

// The reader takes no password from these lines, yet each holds one in the clear.
TEST_F(ConnectionImportTest, LinesThatOnlyNameThePasswordAreLeftOutOfTheCopyToo) {
  using ConnectionManagerHelper::importConnectionFile;
  using Codec = QStringConverter;
  const QString others = QString::fromUtf16(
      u"  Tessaravund Password:S:leading-blanks\r\n"
      u"\t\u00A0TESSARAVUND PASSWORD:i:other-type\r\n");
  // Marks beyond the first plane, which UTF-16 writes as two units each.
  const QString higher = QString::fromUtf16(
      u"\U000E0001tessaravund password:s:language-tag\r\n"
      u" \U0001D173\U000E0020\u200Btessaravund password:s:beam-and-tag\r\n");
  // The text begins with a mark of its own. An encoder that writes a mark puts another before it,
  // so the password line then starts with a leftover mark and a zero-width space.
  const QString lines = QString::fromUtf16(u"\uFEFF\u200Btessaravund password:s:second-mark\r\n") +
                        higher + others + kFile;
  // The order matters: the Latin-1 content lacks the lines of higher, so its check takes just the
  // first three.
  const QStringList all = {"second-mark", "leading-blanks", "other-type", "language-tag",
                           "beam-and-tag"};
  const std::pair<QByteArray, QStringList> contents[] = {
      {QStringEncoder(Codec::Utf8, Codec::Flag::WriteBom)(lines), all},
      {QStringEncoder(Codec::Utf8)(lines), all},
      {QStringEncoder(Codec::Utf16LE, Codec::Flag::WriteBom)(lines), all},
      {QStringEncoder(Codec::Utf16BE, Codec::Flag::WriteBom)(lines), all},
      // Read as Latin-1, since it is not UTF-8, so that its second mark is three letters.
      {"\xEF\xBB\xBF\xEF\xBB\xBFtessaravund password:s:second-mark\r\n" +
           QStringEncoder(Codec::Latin1)(others + kFile),
       all.first(3)}};
  const QString outside = platform::dataFolder() + "/outside.rdp";
  for (const auto& [content, secrets] : contents) {
    SCOPED_TRACE(content.left(8).toHex().toStdString());
    // Removes the last round's copy, so that this round's different content can again be named
    // outside.rdp.
    QDir(platform::inboxFolder()).removeRecursively();
    platform::writeFileAtomically(outside, content);
    const QString copy = importConnectionFile(outside).path;
    ASSERT_EQ(copy, platform::inboxFolder() + "/outside.rdp");
    for (const QString& secret : secrets) {
      EXPECT_THAT(profile_.filesContaining(secret), testing::ElementsAre(outside))
          << secret.toStdString();
    }
    // Leaving out the extra lines must not harm the rest: the password still comes from kFile's
    // regular line.
    expectTheOffice(open(copy));
  }
}

TEST_F(ConnectionImportTest, AFileThatWouldBeRefusedLeavesNoCopy) {
  using ConnectionManagerHelper::importConnectionFile;
  const QString outside = platform::dataFolder() + "/outside.rdp";
  // Each content fails for its own reason: no computer named (twice), a port beyond 65535, control
  // bytes at the end, and a valid line padded with blanks to 2097152 bytes.
  for (const QByteArray& content :
       {QByteArray("tessaravund password:s:X\n"), QByteArray("username:s:no host\n"),
        QByteArray("full address:s:h\nserver port:i:65536\n"), QByteArray("full address:s:h\n\1\2"),
        QByteArray("full address:s:h\n").leftJustified(2 * 1024 * 1024, ' ')}) {
    SCOPED_TRACE(content.left(20).toStdString());
    platform::writeFileAtomically(outside, content);
    EXPECT_FALSE(openContent(content)) << "as the list refuses it";
    EXPECT_EQ(importConnectionFile(outside).path, "");
  }
  // This device has no end, so the import cannot wait for one before it refuses.
  EXPECT_EQ(importConnectionFile("/dev/zero").path, "");
  // The copy is what the list opens, and this one would no longer name a computer at all.
  platform::writeFileAtomically(outside, "tessaravund password:s:full address\n");
  EXPECT_EQ(importConnectionFile(outside).path, "");
  // A refusal must come before anything is created, even the folder for the copies.
  EXPECT_FALSE(QFileInfo::exists(platform::inboxFolder()));
}

// A value holds no line end, so a lone carriage return ends a line as a line feed does.
TEST_F(ConnectionImportTest, EveryKindOfLineEndEndsALineInTheFileAndInItsCopy) {
  using ConnectionManagerHelper::importConnectionFile;
  const QString outside = platform::dataFolder() + "/outside.rdp";
  // The last set mixes the kinds within one file. Its "\n\r" is a line feed followed by a lone
  // carriage return, which adds an empty line.
  const QList<QStringList> endings = {{"\n"}, {"\r\n"}, {"\r"}, {"\r", "\r\n", "\n", "\n\r"}};
  for (qsizetype kind = 0; kind < endings.size(); ++kind) {
    // A new secret for each round, because openContent() below leaves the last one in Documents,
    // where the search would find it.
    const QString secret = "secret-" + QString::number(kind);
    const QStringList lines = {"username:s:u",
                               "tessaravund password:s:" + secret,
                               "full address:s:office.example",
                               "Tessaravund Password:S:" + secret,
                               "domain:s:d ",
                               ""};
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      text += lines[i] + endings[kind][i % endings[kind].size()];
    }
    SCOPED_TRACE(text.toStdString());
    platform::writeFileAtomically(outside, text.toUtf8());
    const QString copy = importConnectionFile(outside).path;
    EXPECT_THAT(profile_.filesContaining(secret), testing::ElementsAre(outside));
    // The copy must read the same as the original, including the password that was taken out of it
    // and the blank at the end of the domain.
    for (const auto& info : {open(copy), openContent(text.toUtf8())}) {
      ASSERT_TRUE(info);
      EXPECT_EQ(info->username, "u");
      EXPECT_EQ(info->password, secret);
      EXPECT_EQ(info->host, "office.example");
      EXPECT_EQ(info->domain, "d ");
    }
  }
}

TEST_F(ConnectionImportTest, FetchesByTheSchemeThatTheReferenceNames) {
  const test::TrustedAuthority trusted;
  // A missing file is answered with status 404 but with the valid file as its body, so only the
  // status can cause the refusal checked below.
  const test::Nginx plain({.directives = "error_page 404 /file.rdp;"});
  const test::Nginx secure({.tls = true});
  plain.serve("file.rdp", kFile.toStdString());
  plain.serve("empty.rdp", "");
  secure.serve("file.rdp", kFile.toStdString());
  const QString plainHost = QString::fromStdString(plain.address());
  const QString secureUrl = QString::fromStdString(secure.url("/file.rdp"));

  // With two slashes the private scheme stands for plain HTTP. With a colon alone, the rest is a
  // complete URL whose own scheme decides.
  expectTheOffice(open("tessaravund://" + plainHost + "/file.rdp"));
  expectTheOffice(open("tessaravund:" + secureUrl));
  expectTheOffice(open("tessaravund:http://" + plainHost + "/file.rdp"));
  expectTheOffice(open(secureUrl));
  // An empty answer is accepted with an empty host, unlike a text that has lines but names no
  // computer.
  EXPECT_EQ(open("http://" + plainHost + "/empty.rdp")->host, "");
  EXPECT_FALSE(open("http://" + plainHost + "/missing.rdp"));  // Its error page would parse.
  EXPECT_FALSE(open("tessaravund:ftp://" + plainHost + "/file.rdp"));
  // The data URL carries a valid address line and ends in .rdp, so it can only be refused for its
  // scheme.
  EXPECT_FALSE(open("tessaravund:data:,full address:s:x.rdp"));
}

}  // namespace
}  // namespace zerb
