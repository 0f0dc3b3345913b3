// The fixture for tests of screens. Input goes through the window, as the user's does, so whatever
// is covered, hidden or disabled cannot be operated. Animations are off. A string key or a picture
// that is missing fails the running test.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

#include "ui/alert.h"
#include "ui/window.h"

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace zerb::test {

enum class Device { Phone, Tablet };
enum class Pointer { Mouse, Finger };

// Phones are 320 × 480 and 480 × 320, tablets 768 × 1024 and 1366 × 768.
struct Form {
  Device device = Device::Tablet;
  ui::Orientation orientation = ui::Orientation::Landscape;

  QSize size() const;
  // "phone-portrait" and so on.
  QString name() const;
};
void PrintTo(const Form& form, std::ostream* out);

inline constexpr Form kPhonePortrait{Device::Phone, ui::Orientation::Portrait};
inline constexpr Form kPhoneLandscape{Device::Phone, ui::Orientation::Landscape};
inline constexpr Form kTabletPortrait{Device::Tablet, ui::Orientation::Portrait};
inline constexpr Form kTabletLandscape{Device::Tablet, ui::Orientation::Landscape};
inline constexpr Form kAllForms[] = {kPhonePortrait, kPhoneLandscape, kTabletPortrait,
                                     kTabletLandscape};

// Runs the event loop until `condition` holds; false if it still does not at the limit.
[[nodiscard]] bool spinUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit = std::chrono::seconds(20));
// Runs whatever is pending: posted events, layouts, deferred deletions.
void settle();
// The device that fingers come from, for tests that time their own touches.
QPointingDevice* touchScreen();

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest();
  ~ScreenTest() override;

  // Sets the device class and opens a new, empty window. Call it before making controllers, which
  // may ask for the device class. Without it a test runs on a tablet in landscape, or on a phone
  // in portrait if that device class has been set.
  void useForm(Form form);
  // Like useForm() for a window that the code under test made; not owned.
  void useWindow(ui::Window& window, Form form);
  // Destroys the fixture's own window and its screens. A fixture whose members the screens refer
  // to calls this before those members go.
  void closeWindow();
  Form form() const { return form_; }
  ui::Window& window();
  void rotate(ui::Orientation orientation);

  // Makes `controller` the root of the window.
  void show(ui::ViewControllerPtr controller);
  // The same, inside a new navigation controller.
  std::shared_ptr<ui::NavigationController> showInNavigation(ui::ViewControllerPtr controller);

  // The visible widget in the front layer with exactly this text, placeholder or accessible name,
  // or null. Controls win over rows, rows over labels; a table is scrolled to look for the row.
  QWidget* find(const QString& text);
  template <typename Widget>
  Widget* find(const QString& text) {
    return qobject_cast<Widget*>(findOfType(text, Widget::staticMetaObject));
  }
  // The first visible widget of that class in the front layer, or null.
  template <typename Widget>
  Widget* first() {
    return qobject_cast<Widget*>(findOfType({}, Widget::staticMetaObject));
  }
  // The texts in sight in the front layer, titles and details of rows included.
  QStringList visibleTexts();
  bool sees(const QString& text) { return visibleTexts().contains(text) || find(text); }

  // These fail the test when there is no such widget. Points are in the widget's coordinates.
  void tap(const QString& text, Pointer pointer = Pointer::Mouse);
  void tap(QWidget* widget, Pointer pointer = Pointer::Mouse);
  void tapAt(QWidget* widget, QPoint point, Pointer pointer = Pointer::Mouse);
  // Ends at rest, so that nothing keeps scrolling.
  void drag(QWidget* widget, QPoint from, QPoint to, Pointer pointer = Pointer::Mouse);
  // Puts several fingers down, moves each to its place in `to` and lifts them; a tap without `to`.
  void touch(QWidget* widget, const QList<QPoint>& from, const QList<QPoint>& to = {});
  // Keys go to whatever has the focus.
  void type(const QString& text);
  void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
  // Taps the text field with this placeholder or accessible name and replaces its text.
  void fill(const QString& field, const QString& text);

  // The alert or sheet in front, or null.
  ui::Alert* alert();
  ui::ActionSheet* actionSheet();
  // Null if none comes within the limit.
  ui::Alert* waitForAlert();
  // The message of the alert in front; empty without one.
  QString alertMessage();
  // Waits for an alert or a sheet and taps its button.
  void answer(const QString& buttonTitle);

  // Paints the window and, if TESSARAVUND_SCREENSHOT_DIR is set, saves it there as FORM/NAME.png.
  // `./dev screenshots` runs the tests that have "Screenshot" in their name.
  void screenshot(const QString& name);

 private:
  QWidget* findOfType(const QString& text, const QMetaObject& type);
  QWidget* frontLayer();
  QPoint reach(QWidget* widget, QPoint point);

  Form form_;
  std::unique_ptr<ui::Window> ownWindow_;
  QPointer<ui::Window> window_;
};

}  // namespace zerb::test
