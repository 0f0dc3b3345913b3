// Steps that tests of the file screens share, with or without the whole application around them.
#pragma once

#include "model/local_file_manager.h"
#include "platform/files.h"
#include "support/paths.h"
#include "support/qt/screen_test.h"
#include "ui/table_view.h"

namespace zerb::test {

// Adds the steps to a fixture that derives from ScreenTest.
template <typename Fixture>
class WithFileSteps : public Fixture {
 protected:
  [[nodiscard]] bool comes(const QString& text) {
    return spinUntil([&] { return this->sees(text); });
  }

  // Waits for the row and taps it.
  void open(const QString& row) {
    ASSERT_TRUE(comes(row)) << row.toStdString();
    this->tap(row);
  }

  void openOptions(const QString& row) {
    ASSERT_TRUE(comes(row)) << row.toStdString();
    auto* cell = this->template find<ui::TableCell>(row);
    ASSERT_TRUE(cell);
    this->tap(cell->template findChild<ui::Button*>());
  }

  void chooseOption(const QString& row, const QString& option) {
    openOptions(row);
    this->tap(option);
  }

  void search(const QString& field, const QString& text) {
    this->fill(field, text);
    this->pressKey(Qt::Key_Return);
  }

  // Whether the middle of the window has the green of the test movie and the test pictures.
  bool showsGreen() {
    const QImage picture = this->window().grab().toImage();
    const QColor color = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    return color.green() > 130 && color.red() < 70 && color.blue() < 100;
  }
};

// A second and a half of green, with a silent sound track.
inline std::string testMovie() {
  return platform::readWholeFile(QString::fromStdString(sourcePath("tests/support/data/green.mp4")))
      .data.toStdString();
}

inline std::string documentContent(const QString& name) {
  return platform::readWholeFile(LocalFileManager::getAbsolutePath(name)).data.toStdString();
}

}  // namespace zerb::test
