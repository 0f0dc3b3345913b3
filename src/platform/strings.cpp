#include "platform/strings.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <mutex>
#include <utility>

namespace zerb::platform {
namespace {

struct Table {
  QHash<QString, QString> texts;
  QStringList problems;
};

QString unescape(QStringView quoted) {
  QString text;
  for (qsizetype index = 0; index < quoted.size(); ++index) {
    QChar character = quoted[index];
    if (character == u'\\') {
      character = quoted[++index];
      if (character == u'n') character = u'\n';
      if (character == u't') character = u'\t';
    }
    text += character;
  }
  return text;
}

void addEntry(Table& table, const QString& key, const QString& text) {
  if (table.texts.value(key, text) != text) table.problems += key + " has two different texts";
  table.texts.insert(key, text);
}

void addFile(Table& table, const QString& path) {
  // A comment, a quoted piece, or any other character that is not white space.
  static const QRegularExpression kToken(R"re(//[^\n]*|/\*.*?\*/|"((?:[^"\\]|\\.)*+)"|(\S))re",
                                         QRegularExpression::DotMatchesEverythingOption);
  QFile file(path);
  const QString source = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "";
  QString key;
  QString pieces;
  for (const QRegularExpressionMatch& token : kToken.globalMatch(source)) {
    const QString mark = token.captured(2);
    if (mark.isEmpty()) {
      pieces += unescape(token.capturedView(1));
    } else if (mark == "=" && key.isEmpty() && !pieces.isEmpty()) {
      key = std::exchange(pieces, {});
    } else if (mark == ";" && !key.isEmpty()) {
      addEntry(table, std::exchange(key, {}), std::exchange(pieces, {}));
    } else {
      const qsizetype line = source.left(token.capturedStart()).count('\n') + 1;
      table.problems += QString("%1:%2: unexpected %3").arg(path).arg(line).arg(mark);
      return;
    }
  }
  if (!key.isEmpty() || !pieces.isEmpty()) table.problems += path + " ends inside an entry";
}

const Table& table() {
  static const Table kTable = [] {
    Table merged;
    for (const QFileInfo& file : QDir(":/strings").entryInfoList({"*.strings"})) {
      addFile(merged, file.filePath());
    }
    return merged;
  }();
  return kTable;
}

std::mutex gMissingMutex;
QStringList gMissingKeys;

}  // namespace

QString localized(const QString& key) {
  const auto entry = table().texts.constFind(key);
  if (entry != table().texts.constEnd()) return *entry;
  const std::lock_guard lock(gMissingMutex);
  if (!gMissingKeys.contains(key)) gMissingKeys += key;
  return key;
}

QString localized(const QString& key, const QStringList& arguments) {
  return formatText(localized(key), arguments);
}

QString formatText(const QString& format, const QStringList& arguments) {
  QString text;
  qsizetype nextArgument = 0;
  for (qsizetype index = 0; index < format.size(); ++index) {
    const bool isDirective = format[index] == u'%' && index + 1 < format.size() &&
                             QStringView(u"%@sdiu").contains(format[index + 1]);
    if (!isDirective) {
      text += format[index];
    } else if (format[++index] == u'%') {
      text += u'%';
    } else {
      text += arguments.value(nextArgument++);
    }
  }
  return text;
}

bool hasLocalized(const QString& key) {
  return table().texts.contains(key);
}

QStringList takeMissingStringKeys() {
  const std::lock_guard lock(gMissingMutex);
  return std::exchange(gMissingKeys, {});
}

QStringList stringTableProblems() {
  return table().problems;
}

}  // namespace zerb::platform
