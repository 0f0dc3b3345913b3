// Where the help pages come from: the site named in services.conf, or else the program's resources.
#pragma once

#include <QUrl>

namespace zerb {

enum class HelpPage { SupportCenter, Forum, Product, Home };

QUrl helpPageUrl(HelpPage page);

// Whether it is a web address of the help site's host, its domain or a host below that domain.
bool isOnHelpSite(const QUrl& url);

// Whether it is a file of the program's own help, "qrc:/help/NAME".
bool isBuiltInHelp(const QUrl& url);
// The text of such a file; empty when there is none of that name.
QString builtInHelp(const QString& fileName);

}  // namespace zerb
