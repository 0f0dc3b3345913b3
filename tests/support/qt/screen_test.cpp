/*
 * Drives the client's screens in a Qt window much as a person would: it finds widgets by the text
 * they show and sends them touches, clicks and keys. A default window opens on first use, so a
 * test may start with a tap or a lookup. Lookups search the front layer, scrolling its tables if
 * needed; input goes to the window handle, in window coordinates where it has a position, and
 * settle then lets posted work run. A missing string or picture fails the test, through checks
 * that the constructor and destructor put around it.
 */
#include "support/qt/screen_test.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/device.h"
#include "platform/strings.h"
#include "ui/animation.h"
#include "ui/navigation_controller.h"
#include "ui/overlay.h"
#include "ui/table_view.h"

namespace zerb::test {
namespace {

constexpr int kDragSteps = 8;

QStringList textsOf(const QWidget* widget) {
  QStringList texts{widget->accessibleName()};
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) texts << button->text();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) texts << label->text();
  if (const auto* field = qobject_cast<const QLineEdit*>(widget))
    texts << field->placeholderText() << field->displayText();
  if (const auto* cell = qobject_cast<const ui::TableCell*>(widget)) texts << cell->detailText();
  texts.removeAll(QString());
  texts.removeDuplicates();
  return texts;
}

// Lower is better: what a person who says "tap X" would mean.
int rank(const QWidget* widget) {
  if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
      qobject_cast<const QAbstractSlider*>(widget)) {
    return 0;
  }
  return qobject_cast<const ui::TableCell*>(widget) ? 1 : 2;
}

QList<QWidget*> visibleWidgets(QWidget* layer) {
  QList<QWidget*> widgets = layer->findChildren<QWidget*>();
  // isVisible is also true of a widget that is scrolled out of sight or covered, which is why
  // reach scrolls before input is sent.
  widgets.removeIf([](const QWidget* widget) { return !widget->isVisible(); });
  return widgets;
}

QWidget* bestMatch(QWidget* layer, const QString& text, const QMetaObject& type) {
  QWidget* best = nullptr;
  for (QWidget* widget : visibleWidgets(layer)) {
    if (!type.cast(widget) || !(text.isNull() || textsOf(widget).contains(text))) continue;
    // A button "Save" with a label "Save" inside ranks 0 against 2, so the button wins. Between
    // equals the first one found stays.
    if (!best || rank(widget) < rank(best)) best = widget;
  }
  return best;
}

QWidget* searchByScrolling(ui::TableView* table, const QString& text, const QMetaObject& type) {
  QScrollBar* bar = table->verticalScrollBar();
  const int before = bar->value();
  // At least 1, or a table without height would loop for ever.
  const int page = qMax(1, table->height());
  // Goes a page past the maximum because the bar clamps its value: with a maximum of 250 and a
  // page of 100 the last offset, 300, shows 250. On success the table stays where the widget was
  // found; on failure the old position returns.
  for (int offset = 0; offset < bar->maximum() + page; offset += page) {
    bar->setValue(offset);
    if (QWidget* found = bestMatch(table, text, type)) return found;
  }
  bar->setValue(before);
  return nullptr;
}

void scrollIntoSight(QWidget* widget, QPoint point) {
  // Works outwards through nested scroll areas, mapping the point again at each, since scrolling
  // an inner one moves it. A point at 700 in an area 400 high moves the bar by 500 and ends up at
  // 200, as far as the bar can go.
  for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
    if (!qobject_cast<QScrollArea*>(parent) && !qobject_cast<ui::TableView*>(parent)) continue;
    auto* area = static_cast<QAbstractScrollArea*>(parent);
    const int y = widget->mapTo(area, point).y();
    if (y < 0 || y >= area->height())
      area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + y -
                                          area->height() / 2);
  }
}

void moveFingers(QWindow* window, const QList<QPoint>& from, const QList<QPoint>& to) {
  using Sequence = QTest::QTouchEventSequence;
  const auto send = [&](Sequence& (Sequence::*change)(int, const QPoint&, QWindow*), int step) {
    // The sequence sends its event when it is destroyed, so each call delivers one event with all
    // the fingers in it.
    Sequence sequence = QTest::touchEvent(window, touchScreen());
    for (int i = 0; i < from.size(); ++i)
      (sequence.*change)(i, from[i] + (to[i] - from[i]) * step / kDragSteps, window);
  };
  send(&Sequence::press, 0);
  // Equal start and end points send no moves, which makes a tap. Otherwise a drag from 0 to 80
  // passes 10, 20 and so on up to 80, where the fingers lift.
  for (int step = 1; from != to && step <= kDragSteps; ++step) send(&Sequence::move, step);
  send(&Sequence::release, kDragSteps);
}

void moveMouse(QWindow* window, QPoint from, QPoint to) {
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  for (int step = 1; from != to && step <= kDragSteps; ++step)
    QTest::mouseMove(window, from + (to - from) * step / kDragSteps);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
}

void failOnMissingStrings() {
  for (const QString& key : platform::takeMissingStringKeys())
    ADD_FAILURE() << "No text for the key " << key.toStdString();
}

void setDevice(Device device) {
  platform::setDeviceKind(device == Device::Phone ? platform::DeviceKind::Phone
                                                  : platform::DeviceKind::Tablet);
}

}  // namespace

QPointingDevice* touchScreen() {
  static QPointingDevice* const device = QTest::createTouchDevice();
  return device;
}

QSize Form::size() const {
  const bool portrait = orientation == ui::Orientation::Portrait;
  if (device == Device::Phone) return portrait ? QSize(320, 480) : QSize(480, 320);
  return portrait ? QSize(768, 1024) : QSize(1366, 768);
}

QString Form::name() const {
  return QString(device == Device::Phone ? "phone" : "tablet") +
         (orientation == ui::Orientation::Portrait ? "-portrait" : "-landscape");
}

// GoogleTest finds this by its name and prints a Form with it in messages.
void PrintTo(const Form& form, std::ostream* out) {
  *out << form.name().toStdString();
}

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  QTimer poll;  // the condition may come true on another thread, without any event
  poll.start(2);
  // The condition is tested before the deadline, so one that already holds succeeds with any
  // limit. The timer also ends the wait below when nothing else happens, or the deadline would go
  // unnoticed.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // processEvents alone leaves objects given to deleteLater alive when no event loop runs around
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

void settle() {
  constexpr int kPasses = 4;  // each pass may post more
  for (int pass = 0; pass < kPasses; ++pass) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

ScreenTest::ScreenTest() {
  ui::theme::apply();
  ui::setAnimationsEnabled(false);
  ui::setMissingImageHandler(
      [](const QString& name) { ADD_FAILURE() << "No picture named " << name.toStdString(); });
  platform::takeMissingStringKeys();
  setDevice(form_.device);
}

ScreenTest::~ScreenTest() {
  // The window goes first, so that strings missed while it closes are still reported and the
  // picture handler is still in place.
  closeWindow();
  failOnMissingStrings();
  ui::setMissingImageHandler({});
}

void ScreenTest::useForm(Form form) {
  closeWindow();
  setDevice(form.device);
  ownWindow_ = std::make_unique<ui::Window>();
  useWindow(*ownWindow_, form);
}

void ScreenTest::useWindow(ui::Window& window, Form form) {
  // useForm passes the window held here, which closing would destroy. A caller's own window is
  // kept as a bare pointer and must outlive its use by the test.
  if (ownWindow_.get() != &window) closeWindow();
  setDevice(form.device);
  form_ = form;
  window_ = &window;
  window.resize(form.size());
  window.show();
  window.activateWindow();
  // Fields in a window that is not active do not get the focus, and fill depends on it.
  EXPECT_TRUE(
      spinUntil([&] { return window.isActiveWindow() && window.windowHandle()->isExposed(); }));
  settle();
}

void ScreenTest::closeWindow() {
  // A window that a caller passed to useWindow is only forgotten, not closed.
  window_ = nullptr;
  ownWindow_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ui::Window& ScreenTest::window() {
  if (!window_)
    useForm({platform::isTablet() ? Device::Tablet : Device::Phone,
             platform::isTablet() ? ui::Orientation::Landscape : ui::Orientation::Portrait});
  return *window_;
}

void ScreenTest::rotate(ui::Orientation orientation) {
  // Comes before the orientation is set: if this call opens the default window, it overwrites
  // form_.
  ui::Window& turned = window();
  form_.orientation = orientation;
  turned.resize(form_.size());
  settle();
}

void ScreenTest::show(ui::ViewControllerPtr controller) {
  window().setRootViewController(std::move(controller));
  settle();
}

std::shared_ptr<ui::NavigationController> ScreenTest::showInNavigation(
    ui::ViewControllerPtr controller) {
  auto navigation = std::make_shared<ui::NavigationController>(std::move(controller));
  show(navigation);
  return navigation;
}

QWidget* ScreenTest::find(const QString& text) {
  // bestMatch takes a null text as a wildcard. An empty one matches nothing, since textsOf drops
  // empty strings.
  return findOfType(text.isNull() ? QString("") : text, QWidget::staticMetaObject);
}

QStringList ScreenTest::visibleTexts() {
  settle();
  QStringList texts;
  for (const QWidget* widget : visibleWidgets(frontLayer())) texts << textsOf(widget);
  return texts;
}

void ScreenTest::tap(const QString& text, Pointer pointer) {
  QWidget* widget = find(text);
  ASSERT_TRUE(widget) << "Nothing reads \"" << text.toStdString()
                      << "\" among: " << visibleTexts().join(" | ").toStdString();
  tap(widget, pointer);
}

void ScreenTest::tap(QWidget* widget, Pointer pointer) {
  ASSERT_TRUE(widget) << "Nothing to tap";
  tapAt(widget, widget->rect().center(), pointer);
}

void ScreenTest::tapAt(QWidget* widget, QPoint point, Pointer pointer) {
  drag(widget, point, point, pointer);
}

void ScreenTest::drag(QWidget* widget, QPoint from, QPoint to, Pointer pointer) {
  ASSERT_TRUE(widget && widget->isVisible()) << "The widget is not on screen";
  // Only the start is scrolled into view. The end keeps its distance from it and may lie outside
  // the widget.
  const QPoint start = reach(widget, from);
  if (pointer == Pointer::Mouse) {
    moveMouse(window().windowHandle(), start, start + to - from);
  } else {
    moveFingers(window().windowHandle(), {start}, {start + to - from});
  }
  settle();
}

void ScreenTest::touch(QWidget* widget, const QList<QPoint>& from, const QList<QPoint>& to) {
  ASSERT_TRUE(widget && widget->isVisible()) << "The widget is not on screen";
  ASSERT_TRUE(to.isEmpty() || to.size() == from.size());
  // Unlike drag, this does not scroll, so the points must be in sight already. With an empty
  // second list the fingers press and lift in place.
  const auto inWindow = [&](QList<QPoint> points) {
    for (QPoint& point : points) point = widget->mapTo(&window(), point);
    return points;
  };
  moveFingers(window().windowHandle(), inWindow(from), inWindow(to.isEmpty() ? from : to));
  settle();
}

void ScreenTest::type(const QString& text) {
  for (const QChar character : text) {
    const bool isReturn = character == '\n';
    // Qt's key codes for letters are those of the capitals, so "a" sends the code 65 with the text
    // "a".
    const int key = isReturn ? int{Qt::Key_Return} : character.toUpper().unicode();
    QTest::sendKeyEvent(QTest::Click, window().windowHandle(), static_cast<Qt::Key>(key),
                        isReturn ? QString("\r") : QString(character), {});
  }
  settle();
}

void ScreenTest::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(window().windowHandle(), key, modifiers);
  settle();
}

void ScreenTest::fill(const QString& field, const QString& text) {
  // A guarded pointer, because the tap may lead to the field's deletion.
  const QPointer<QLineEdit> edit = find<QLineEdit>(field);
  ASSERT_TRUE(edit) << "No field \"" << field.toStdString()
                    << "\" among: " << visibleTexts().join(" | ").toStdString();
  tap(edit);
  ASSERT_TRUE(edit && edit->hasFocus())
      << "The field \"" << field.toStdString() << "\" does not take the focus";
  edit->selectAll();
  // Typing replaces the selection; with nothing to type, Backspace has to delete it.
  text.isEmpty() ? pressKey(Qt::Key_Backspace) : type(text);
}

ui::Alert* ScreenTest::alert() {
  return qobject_cast<ui::Alert*>(ui::Prompt::front());
}

ui::ActionSheet* ScreenTest::actionSheet() {
  return qobject_cast<ui::ActionSheet*>(ui::Prompt::front());
}

ui::Alert* ScreenTest::waitForAlert() {
  window();
  return spinUntil([this] { return alert() != nullptr; }) ? alert() : nullptr;
}

QString ScreenTest::alertMessage() {
  return alert() ? alert()->message() : QString();
}

void ScreenTest::answer(const QString& buttonTitle) {
  window();
  ASSERT_TRUE(spinUntil([] { return ui::Prompt::front() != nullptr; }))
      << "No alert or sheet to answer";
  tap(buttonTitle);
}

void ScreenTest::screenshot(const QString& name) {
  QTest::mouseMove(window().windowHandle(), {-10, -10});  // so that nothing is hovered
  settle();
  // Grabbed even when no folder is set, so that strings and pictures missed while painting fail
  // the test in every run.
  const QPixmap picture = window().grab();
  failOnMissingStrings();
  const QString root = qEnvironmentVariable("TESSARAVUND_SCREENSHOT_DIR");
  if (root.isEmpty()) return;
  const QDir folder(root + '/' + form_.name());
  // A run at a higher scale keeps its pictures beside those at scale 1.
  const qreal scale = picture.devicePixelRatio();
  const QString suffix = scale > 1 ? QString("@%1x").arg(scale) : QString();
  EXPECT_TRUE(folder.mkpath(".") && picture.save(folder.filePath(name + suffix + ".png")))
      << "Cannot save " << name.toStdString();
}

QWidget* ScreenTest::findOfType(const QString& text, const QMetaObject& type) {
  settle();
  QWidget* layer = frontLayer();
  if (QWidget* found = bestMatch(layer, text, type)) return found;
  for (ui::TableView* table : layer->findChildren<ui::TableView*>()) {
    if (QWidget* found = table->isVisible() ? searchByScrolling(table, text, type) : nullptr)
      return found;
  }
  return nullptr;
}

QWidget* ScreenTest::frontLayer() {
  // While an overlay is up, the widgets behind it are not found, just as a person could not tap
  // them.
  return window().topOverlay() ? static_cast<QWidget*>(window().topOverlay()) : &window();
}

QPoint ScreenTest::reach(QWidget* widget, QPoint point) {
  // Scrolling moves the widget, so the point is mapped afterwards.
  scrollIntoSight(widget, point);
  return widget->mapTo(&window(), point);
}

}  // namespace zerb::test
