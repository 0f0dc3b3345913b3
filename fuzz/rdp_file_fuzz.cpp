// A connection file, from its bytes to what starts a session.
#include <cstdlib>

#include "model/connection_import.h"

using namespace zerb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = decodeRdpFile(QByteArrayView(data, static_cast<qsizetype>(size)).toByteArray());
  if (!text) return 0;
  const auto info = ConnectionManagerHelper::loginInfoFromRdpFile(parseRdpFile(*text));
  if (!info) return 0;
  const QString values = info->host + info->username + info->password + info->shell;
  // A size is either the file's own, or none at all, which fits the session to its window.
  const bool badSize = info->resolution.isEmpty() && !info->resolution.isNull();
  if (!isValidPort(info->port) || badSize || values.contains(QChar::Null) ||
      values.contains('\n')) {
    std::abort();
  }
  return 0;
}
