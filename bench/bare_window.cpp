// The baseline of the start-up benchmark: the least that a Qt program does to show some text.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  const QApplication application(argc, argv);
  QLabel window("Hello");
  window.setPalette(QColor(0, 62, 115));
  window.resize(400, 400);
  window.show();
  return QApplication::exec();
}
