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
  if (!isValidPort(info->port) || info->resolution.isEmpty() || values.contains(QChar::Null) ||
      values.contains('\n')) {
    std::abort();
  }
  return 0;
}
