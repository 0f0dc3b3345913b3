// Turns a reference to a connection file into what starts a session. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "model/connection_login_info.h"
#include "model/rdp_file.h"
#include "platform/url_loader.h"

namespace zerb::ConnectionManagerHelper {

using ImportCompletion = std::function<void(const std::optional<ConnectionLoginInfo>&)>;

// `reference` is a path or file: URL below the Documents folder, an http or https URL, or such a
// URL behind the program's own scheme. A path is taken as it is spelt; only a file: URL is decoded.
// The result is nullopt when no usable file could be read. For a local file it comes before this
// returns; a remote one is fetched with `loader`, which drops any earlier fetch.
void getUrlParams(const QString& reference, platform::UrlLoader& loader, ImportCompletion done);

struct ImportedFile {
  QString path;       // Below Documents, where getUrlParams opens it; empty when there is none.
  QString objection;  // Why the session start would refuse the file's computer, if it would.
};

// Gives the path below Documents under which getUrlParams opens the file at `path`: the file itself
// when it lies there already, else a copy in the inbox without its password, which is kept in
// memory for this run and given to whoever opens that copy. Nothing is copied when getUrlParams
// would refuse the file, when it cannot be copied, or when objectionToStart refuses its computer,
// which then comes with the result.
ImportedFile importConnectionFile(const QString& path);

// Whether getUrlParams would go to the network for it.
bool isRemoteReference(const QString& reference);

// The settings with their defaults filled in; nullopt when the port is not one.
std::optional<ConnectionLoginInfo> loginInfoFromRdpFile(const RdpFileSettings& file);

}  // namespace zerb::ConnectionManagerHelper
