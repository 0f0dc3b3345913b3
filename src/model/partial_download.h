// The file that a download is written into. It has a temporary name until it is finished, and is
// removed if it never is. No step replaces or removes any other file.
#pragma once

#include <QFile>
#include <QString>

#include "base/bytes.h"

namespace zerb {

class PartialDownload {
 public:
  // Creates "name.download" in `folder`, or a free name like it, which the lists leave out until
  // the file is finished; `name` must be a plain one. If that fails, so does every other step.
  PartialDownload(QString folder, QString name);
  ~PartialDownload();

  bool isOpen() const { return file_.isOpen(); }
  [[nodiscard]] bool append(ByteSpan bytes);
  // Puts the data on storage and gives the file its name, or the first free one of the form
  // "name (1).ext". Returns its path; empty on failure.
  [[nodiscard]] QString finish();

 private:
  QString folder_;
  QString name_;
  QFile file_;
  qint64 flushed_ = 0;
};

}  // namespace zerb
