/*
 * Maps each kind of help page to an address on the configured site, or to a page in the resources
 * when no site is configured. The two address tests decide what the help screens may load and show
 * themselves.
 */
#include "screens/help/help_site.h"

#include <QFile>

#include "platform/services.h"
#include "platform/url_loader.h"

namespace zerb {
namespace {

struct Place {
  const char* pathOnSite;
  const char* builtIn;
};

// In the order of HelpPage.
constexpr Place kPlaces[] = {
    {"/forums", "qrc:/help/support.html"},
    {"/products/software/tessaravund/forum", "qrc:/help/questions.html"},
    {"/iphone", "qrc:/help/product.html"},
    {"", "qrc:/help/maker.html"},
};

}  // namespace

QUrl helpPageUrl(HelpPage page) {
  // The enum value is the index, so a new HelpPage needs its entry at the same position in
  // kPlaces.
  const Place& place = kPlaces[static_cast<int>(page)];
  const QUrl onSite = platform::serviceUrl(platform::service::kHelpSite, place.pathOnSite);
  return onSite.isEmpty() ? QUrl(place.builtIn) : onSite;
}

bool isOnHelpSite(const QUrl& url) {
  QString domain = platform::serviceUrl(platform::service::kHelpSite).host();
  if (domain.startsWith("www.")) domain = domain.section('.', 1);
  return platform::isWebUrl(url) && !domain.isEmpty() &&
         (url.host() == domain || url.host().endsWith('.' + domain));
}

bool isBuiltInHelp(const QUrl& url) {
  // Comparing with the bare file name rules out subfolders: /help/x/a.html has the file name
  // a.html and doesn't match.
  return url.scheme() == "qrc" && url.path() == "/help/" + url.fileName();
}

QString builtInHelp(const QString& fileName) {
  QFile file(":/help/" + fileName);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace zerb
