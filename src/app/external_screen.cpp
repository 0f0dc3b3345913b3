/*
 * Keeps one window on a screen other than the main window's and paints either an idle picture or
 * the mirrored desktop there. Qt's screen signals create and remove the window, and onChange_
 * reports both. Mirroring calls pass straight to the window and are lost while there is none, so a
 * new window starts idle until setMirroring is called again.
 */
#include "app/external_screen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "platform/strings.h"
#include "ui/image.h"

namespace zerb {

class ExternalScreen::MirrorWindow : public QWidget {
 public:
  explicit MirrorWindow(QScreen* screen)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setWindowTitle(localized("EXTERNAL_SCREEN_TITLE"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setScreen(screen);
    setGeometry(screen->geometry());
    // showFullScreen() would also activate the window.
    setWindowState(Qt::WindowFullScreen);
    show();
  }

  void setMirroring(bool on) {
    mirroring_ = on;
    // Dropping the picture keeps the next mirroring from starting with a stale one; until a new
    // image comes, the window is black.
    if (!on) desktop_ = {};
    update();
  }

  void setDesktop(const QImage& desktop) {
    desktop_ = desktop;
    update();
  }

 private:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // WA_OpaquePaintEvent stops Qt from clearing the window, so every pixel has to be painted
    // here.
    painter.fillRect(rect(), Qt::black);
    if (!mirroring_) {
      idlePicture_.paint(painter, rect());
      return;
    }
    // A 1920x1080 desktop in a 1280x1024 window becomes 1280x720, with black bars of 152 pixels
    // above and below.
    QRect target({}, desktop_.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, desktop_);
  }

  const ui::Image idlePicture_ = ui::Image::named("ExternalVideoScreen.png");
  QImage desktop_;
  bool mirroring_ = false;
};

ExternalScreen::ExternalScreen(const QWidget& mainWindow, std::function<void(bool)> onChange)
    : mainWindow_(mainWindow), onChange_(std::move(onChange)) {
  connect(qGuiApp, &QGuiApplication::screenAdded, this, &ExternalScreen::screenDidConnect);
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ExternalScreen::screenDidDisconnect);
  checkAndSetupExternalScreen();
}

ExternalScreen::~ExternalScreen() = default;

void ExternalScreen::setMirroring(bool on) {
  if (windowExt_) windowExt_->setMirroring(on);
}

void ExternalScreen::setMirroredImage(const QImage& image) {
  if (windowExt_) windowExt_->setDesktop(image);
}

void ExternalScreen::screenDidConnect() {
  onChange_(true);
  checkAndSetupExternalScreen();
}

void ExternalScreen::checkAndSetupExternalScreen() {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen == mainWindow_.screen()) continue;
    screen_ = screen;
    // A new window in place of an earlier one, showing the idle picture again.
    windowExt_ = std::make_unique<MirrorWindow>(screen);
    onChange_(true);
    return;
  }
}

void ExternalScreen::screenDidDisconnect(QScreen* screen) {
  // Left alone, the window would be moved onto the main screen and cover it.
  const bool onlyOneLeft = QGuiApplication::screens().size() < 2;
  // With a single screen left the window goes whichever screen was removed, since the main window
  // needs the one that remains.
  if (!windowExt_ || (screen != screen_ && !onlyOneLeft)) return;
  windowExt_.reset();
  screen_ = nullptr;
  onChange_(false);
}

}  // namespace zerb
