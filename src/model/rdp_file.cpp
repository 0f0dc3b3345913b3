#include "model/rdp_file.h"

#include <QList>
#include <QStringDecoder>
#include <algorithm>

#include "platform/text_values.h"

namespace zerb {
namespace {

constexpr char kPasswordName[] = "tessaravund password:";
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

// Also where the reader would not take it: after white space or marks, or with another type, the
// secret would still be in the clear.
bool isPasswordLine(QStringView line) {
  // A UTF-8 mark in a file that is read as Latin-1.
  constexpr QStringView kMarkAsLatin1 = u"\u00EF\u00BB\u00BF";
  // A whole character, so that a mark beyond the first plane counts as one within it does.
  const auto blankOrMarkAtFront = [](QStringView text) -> qsizetype {
    if (text.isEmpty()) return 0;
    const bool isPair = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate();
    const char32_t character =
        isPair ? QChar::surrogateToUcs4(text[0], text[1]) : text[0].unicode();
    const bool isBlankOrMark = QChar::isSpace(character) ||
                               QChar::category(character) == QChar::Other_Format ||
                               character == 0xFFFE;
    return isBlankOrMark ? (isPair ? 2 : 1) : 0;
  };
  while (true) {
    if (const qsizetype length = blankOrMarkAtFront(line); length > 0) {
      line = line.sliced(length);
    } else if (line.startsWith(kMarkAsLatin1)) {
      line = line.sliced(kMarkAsLatin1.size());
    } else {
      return line.startsWith(QLatin1String(kPasswordName), Qt::CaseInsensitive);
    }
  }
}

// Calls `visit` with each line of `text`, and with that line and its end.
template <typename Visit>
void forEachLine(QStringView text, Visit visit) {
  const auto isLineEnd = [](QChar character) { return character == u'\n' || character == u'\r'; };
  while (!text.isEmpty()) {
    const qsizetype length = std::find_if(text.begin(), text.end(), isLineEnd) - text.begin();
    const bool endsInBoth = text.sliced(length).startsWith(u"\r\n");
    const qsizetype next = std::min(length + (endsInBoth ? 2 : 1), text.size());
    visit(text.first(length), text.first(next));
    text = text.sliced(next);
  }
}

struct DecodedFile {
  QString text;
  QStringConverter::Encoding encoding;
  QByteArray mark;  // The byte-order mark that the file starts with, which the text leaves out.
};

// The mark that a file in this encoding may start with, and that its text leaves out.
QByteArray byteOrderMark(QStringConverter::Encoding encoding) {
  switch (encoding) {
    case QStringConverter::Utf16LE: return "\xFF\xFE";
    case QStringConverter::Utf16BE: return "\xFE\xFF";
    // A file that says it is UTF-8 and is not may still be Latin-1 after its mark.
    case QStringConverter::Utf8:
    case QStringConverter::Latin1: return "\xEF\xBB\xBF";
    default: return {};
  }
}

std::optional<DecodedFile> decodeAs(QStringConverter::Encoding encoding,
                                    const QByteArray& content) {
  using Flag = QStringConverter::Flag;
  QByteArray mark = byteOrderMark(encoding);
  if (!content.startsWith(mark)) mark.clear();
  // Only the first mark is one: the decoder must keep any other.
  QStringDecoder decoder(encoding, Flag::Stateless | Flag::ConvertInitialBom);
  QString text = decoder(QByteArrayView(content).sliced(mark.size()));
  while (text.endsWith(QChar::Null)) text.chop(1);  // Some writers store their terminator.
  if (decoder.hasError() || std::any_of(text.cbegin(), text.cend(), isControlCharacter)) {
    return std::nullopt;
  }
  return DecodedFile{std::move(text), encoding, std::move(mark)};
}

std::optional<DecodedFile> decode(const QByteArray& content) {
  using Codec = QStringConverter;
  if (content.startsWith("\xFF\xFE")) return decodeAs(Codec::Utf16LE, content);
  if (content.startsWith("\xFE\xFF")) return decodeAs(Codec::Utf16BE, content);
  // Almost any bytes are valid UTF-16, so without a mark only the content tells.
  for (const auto encoding : {Codec::Utf16BE, Codec::Utf16LE}) {
    const std::optional<DecodedFile> file = decodeAs(encoding, content);
    const bool startsInAscii = file && !file->text.isEmpty() && file->text.front().row() == 0;
    if (startsInAscii && mentionsFullAddress(file->text)) return file;
  }
  const std::optional<DecodedFile> file = decodeAs(Codec::Utf8, content);
  return file ? file : decodeAs(Codec::Latin1, content);
}

}  // namespace

std::optional<QString> decodeRdpFile(const QByteArray& content) {
  std::optional<DecodedFile> file = decode(content);
  return file ? std::optional(std::move(file->text)) : std::nullopt;
}

bool mentionsFullAddress(const QString& text) {
  return text.contains("full address", Qt::CaseInsensitive);
}

RdpFileSettings parseRdpFile(const QString& text) {
  RdpFileSettings settings;
  forEachLine(text, [&](QStringView line, QStringView /*withEnd*/) {
    readLine(line, kTextFields, settings);
    readLine(line, kIntegerFields, settings);
  });
  return settings;
}

std::optional<QByteArray> withoutPassword(const QByteArray& content) {
  const std::optional<DecodedFile> file = decode(content);
  if (!file) return std::nullopt;
  QString kept;
  forEachLine(file->text, [&](QStringView line, QStringView withEnd) {
    if (!isPasswordLine(line)) kept += withEnd;
  });
  if (kept.size() == file->text.size()) return content;
  QByteArray copy = file->mark + QStringEncoder(file->encoding)(kept);
  // Without its first lines a file may start with what reads as a mark, or read as UTF-16 no more.
  const std::optional<DecodedFile> reread = decode(copy);
  if (!reread || reread->text != kept) return std::nullopt;
  return copy;
}

}  // namespace zerb
