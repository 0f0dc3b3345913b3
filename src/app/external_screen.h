// The window on a second screen: an idle picture, or the mirrored remote desktop, over black.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QImage;
class QScreen;
class QWidget;

namespace zerb {

// Follows the screens as they come and go. The window never takes the focus.
class ExternalScreen : public QObject {
 public:
  // `onChange` hears of each attachment (true) and detachment, and already of a screen that is
  // there now. The screen that `mainWindow` is on is never taken.
  ExternalScreen(const QWidget& mainWindow, std::function<void(bool attached)> onChange);
  ~ExternalScreen() override;

  void setMirroring(bool on);
  void setMirroredImage(const QImage& image);

 private:
  class MirrorWindow;

  // Each attachment is told, and builds the window anew on the first screen that is not the main
  // window's, which is told again.
  void screenDidConnect();
  void checkAndSetupExternalScreen();
  void screenDidDisconnect(QScreen* screen);

  const QWidget& mainWindow_;
  std::function<void(bool attached)> onChange_;
  QScreen* screen_ = nullptr;
  std::unique_ptr<MirrorWindow> windowExt_;
};

}  // namespace zerb
