// An HTML page of the help. It runs no scripts and reads no file of the user's.
#pragma once

#include <QTextDocument>
#include <QUrl>

#include "platform/url_loader.h"

namespace zerb {

// A page may refer to the files of the program's own help, to pictures and style sheets on the help
// site, and to artwork: "art:NAME" as it is, "key:NAME" as on a toolbar, "icon:NAME" from the icon
// set, and "art:pointer" for the on-screen pointer. Anything else stays blank.
class HelpDocument : public QTextDocument {
 public:
  explicit HelpDocument(QObject* parent);

  // Relative references resolve against `base`.
  void setPage(const QString& html, const QUrl& base = QUrl("qrc:/help/"));
  void stopLoading();

 private:
  QVariant loadResource(int type, const QUrl& url) override;
  void fetchNext();

  QString html_;
  QList<QUrl> wanted_;
  QHash<QUrl, QByteArray> fetched_;
  platform::UrlLoader loader_;
};

}  // namespace zerb
