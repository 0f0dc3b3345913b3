// The table of the keyboard in front of the user, as the window system has it: on X11 the server's
// key map, in the layout that is in force. Main thread only.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "desktop/local_keyboard.h"

namespace zerb::platform {

// The table of a pc105 keyboard with these layouts ("gb", or "us,ru" for two) and `variants`, the
// `active` one of them in force. Nothing when the system's keyboard data does not know them, or
// when the map counts as none, as keyTableOfKeymap says.
std::optional<LocalKeyTable> keyTableOfLayouts(const char* layouts, const char* variants = "",
                                               unsigned active = 0);
// The table of a key map in the text form that a display loads, with its first layout in force.
// Nothing when the text does not compile, or when no character in it takes Shift: such a map, as an
// on-screen keyboard loads with a key for each character it types, counts as none.
std::optional<LocalKeyTable> keyTableOfKeymap(const std::string& text);

// Publishes the table of the display that the program is shown on (setLocalKeyTable), at once and
// again whenever its key map or the layout in force change. Where no table can be read, as on a
// display other than X11's, or where the key map counts as none, it publishes none.
class LocalKeyboard : public QObject, private QAbstractNativeEventFilter {
 public:
  explicit LocalKeyboard(QObject* parent = nullptr);
  ~LocalKeyboard() override;

  // Reads the table again if the window system has changed it since. A key that follows the
  // change in the same batch of events can be sent only after this.
  void update();
  // The layout has changed: the table is read again once the events of the moment are handled.
  void changed();

 private:
  struct X11;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  void read();

  std::unique_ptr<X11> x11_;
  bool stale_ = false;
};

}  // namespace zerb::platform
