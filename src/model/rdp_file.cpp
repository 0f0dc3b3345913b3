#include "model/rdp_file.h"

#include <QList>
#include <QStringDecoder>
#include <algorithm>

#include "platform/text_values.h"

namespace zerb {
namespace {

constexpr char kPasswordPrefix[] = "tessaravund password:s:";

template <typename Value>
struct Field {
  const char* prefix;
  Value RdpFileSettings::*member;
};

constexpr Field<QString> kTextFields[] = {
    {"username:s:", &RdpFileSettings::username},
    {"domain:s:", &RdpFileSettings::domain},
    {"full address:s:", &RdpFileSettings::fullAddress},
    {"shell working directory:s:", &RdpFileSettings::workingDirectory},
    {"alternate shell:s:", &RdpFileSettings::alternateShell},
    {kPasswordPrefix, &RdpFileSettings::password},
};

constexpr Field<int> kIntegerFields[] = {
    {"server port:i:", &RdpFileSettings::serverPort},
    {"disable wallpaper:i:", &RdpFileSettings::disableWallpaper},
    {"disable themes:i:", &RdpFileSettings::disableThemes},
    {"disable full window drag:i:", &RdpFileSettings::disableWindowDrag},
    {"disable menu anims:i:", &RdpFileSettings::disableMenuAnimations},
    {"desktopwidth:i:", &RdpFileSettings::desktopWidth},
    {"desktopheight:i:", &RdpFileSettings::desktopHeight},
    {"audiomode:i:", &RdpFileSettings::audioMode},
};

void copyValue(QStringView value, QString& field) {
  field = value.toString();
}
void copyValue(QStringView value, int& field) {
  field = platform::intValue(value);
}

template <typename Value, std::size_t kCount>
void readLine(QStringView line, const Field<Value> (&fields)[kCount], RdpFileSettings& settings) {
  for (const Field<Value>& field : fields) {
    const QLatin1String prefix(field.prefix);
    if (line.startsWith(prefix, Qt::CaseInsensitive)) {
      return copyValue(line.mid(prefix.size()), settings.*field.member);
    }
  }
}

bool isControlCharacter(QChar character) {
  return character < u' ' && !character.isSpace();
}

std::optional<QString> decodeAs(QStringConverter::Encoding encoding, const QByteArray& content) {
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  QString text = decoder(content);
  while (text.endsWith(QChar::Null)) text.chop(1);  // Some writers store their terminator.
  if (decoder.hasError() || std::any_of(text.cbegin(), text.cend(), isControlCharacter)) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<QString> decodeRdpFile(const QByteArray& content) {
  using Codec = QStringConverter;
  if (content.startsWith("\xFF\xFE")) return decodeAs(Codec::Utf16LE, content);
  if (content.startsWith("\xFE\xFF")) return decodeAs(Codec::Utf16BE, content);
  // Almost any bytes are valid UTF-16, so without a mark only the content tells.
  for (const auto encoding : {Codec::Utf16BE, Codec::Utf16LE}) {
    const std::optional<QString> text = decodeAs(encoding, content);
    const bool startsInAscii = text && !text->isEmpty() && text->front().row() == 0;
    if (startsInAscii && mentionsFullAddress(*text)) return text;
  }
  const std::optional<QString> text = decodeAs(Codec::Utf8, content);
  return text ? text : decodeAs(Codec::Latin1, content);
}

bool mentionsFullAddress(const QString& text) {
  return text.contains("full address", Qt::CaseInsensitive);
}

RdpFileSettings parseRdpFile(const QString& text) {
  RdpFileSettings settings;
  for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
    if (line.endsWith(u'\r')) line.chop(1);
    readLine(line, kTextFields, settings);
    readLine(line, kIntegerFields, settings);
  }
  return settings;
}

QString withoutPassword(const QString& text) {
  QStringList kept;
  for (const QString& line : text.split(u'\n')) {
    if (!line.startsWith(QLatin1String(kPasswordPrefix), Qt::CaseInsensitive)) kept.append(line);
  }
  return kept.join(u'\n');
}

}  // namespace zerb
