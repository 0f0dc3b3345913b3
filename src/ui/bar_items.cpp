/*
 * Holds the state that bars show and announces changes through changed(), on which the bars lay
 * themselves out again. A BarButtonItem also makes its own widget when view() is first called;
 * that widget mirrors the item and passes clicks back as triggered(). A bar only borrows these
 * widgets, so the items retire them when they are destroyed.
 */
#include "ui/bar_items.h"

#include "platform/strings.h"
#include "ui/bar_button.h"
#include "ui/child_views.h"

namespace zerb::ui {
namespace {

struct SystemItem {
  const char* titleKey;
  const char* icon;
  BarButtonItem::Style style = BarButtonItem::Style::Plain;
};

// In the order of BarButtonItem::System.
constexpr SystemItem kSystemItems[] = {
    {"KIT_DONE", nullptr, BarButtonItem::Style::Done},
    {"KIT_CANCEL", nullptr},
    {"KIT_SAVE", nullptr, BarButtonItem::Style::Done},
    {"KIT_EDIT", nullptr},
    {"KIT_ADD", "plus-lg"},
    {"KIT_ACTIONS", "box-arrow-up"},
    {"KIT_REFRESH", "arrow-clockwise"},
    {"KIT_SEARCH", "search"},
    {"KIT_DELETE", "trash"},
};

// Stays silent when the value is the same, which spares the bars a needless layout. The field is
// stored before the signal, as listeners read it back from the item.
template <typename Item, typename Value>
void change(Item* item, Value& field, const Value& value) {
  if (field == value) return;
  field = value;
  emit item->changed();
}

}  // namespace

BarButtonItem::BarButtonItem(const QString& title, QObject* owner, Action action)
    : BarButtonItem(Image(), title, owner, std::move(action)) {}

BarButtonItem::BarButtonItem(const Image& image, const QString& title, QObject* owner,
                             Action action)
    : QObject(owner), title_(title), image_(image) {
  // The item is its own context, so the action can't run after the item is gone. An empty function
  // must not be connected, since calling it would throw.
  if (action) connect(this, &BarButtonItem::triggered, this, std::move(action));
}

BarButtonItem::BarButtonItem(System system, QObject* owner, Action action)
    : BarButtonItem(QString(), owner, std::move(action)) {
  // The enum value is the index, so a new System value needs its row at the same place in the
  // table.
  const SystemItem& item = kSystemItems[static_cast<int>(system)];
  title_ = localized(item.titleKey);
  if (item.icon) image_ = Image::symbol(item.icon);
  style_ = item.style;
}

BarButtonItem::~BarButtonItem() {
  retire(view_);
}

// Spaces never get a widget: view() makes one only for Kind::Button, and the bars tell a space by
// its null view.
BarButtonItem* BarButtonItem::flexibleSpace(QObject* owner) {
  auto* item = new BarButtonItem(QString(), owner);
  item->kind_ = Kind::FlexibleSpace;
  return item;
}

BarButtonItem* BarButtonItem::fixedSpace(int width, QObject* owner) {
  auto* item = new BarButtonItem(QString(), owner);
  item->kind_ = Kind::FixedSpace;
  item->width_ = width;
  return item;
}

BarButtonItem* BarButtonItem::custom(QWidget* view, QObject* owner) {
  auto* item = new BarButtonItem(QString(), owner);
  item->kind_ = Kind::Custom;
  item->view_ = view;
  // Leaves the view without a parent, and so hidden, until a bar hosts it.
  view->setParent(nullptr);
  return item;
}

void BarButtonItem::setTitle(const QString& title) {
  change(this, title_, title);
}

// Images aren't compared, so even setting the same one again emits changed().
void BarButtonItem::setImage(const Image& image) {
  image_ = image;
  emit changed();
}

void BarButtonItem::setStyle(Style style) {
  change(this, style_, style);
}

void BarButtonItem::setEnabled(bool enabled) {
  // Uses view_ and not view(), so as not to create a button early. A custom view has no mirror()
  // to pass the state on, hence the direct call.
  if (view_) view_->setEnabled(enabled);
  change(this, enabled_, enabled);
}

void BarButtonItem::setWidth(int width) {
  change(this, width_, width);
}

QWidget* BarButtonItem::view() {
  if (!view_ && kind_ == Kind::Button) {
    auto* button = new BarButton;
    button->mirror(*this);
    // With the button as context, the connection ends when either side is destroyed. If the button
    // goes first, view_ turns null and the next call makes a new one.
    connect(this, &BarButtonItem::changed, button, [this, button] { button->mirror(*this); });
    connect(button, &BarButton::clicked, this, &BarButtonItem::triggered);
    view_ = button;
  }
  return view_;
}

NavigationItem::~NavigationItem() {
  retire(titleView_);
}

void NavigationItem::setTitle(const QString& title) {
  change(this, title_, title);
}

void NavigationItem::setTitleElideMode(Qt::TextElideMode mode) {
  change(this, elideMode_, mode);
}

void NavigationItem::setTitleView(QWidget* view) {
  if (view == titleView_) return;
  // The new view is in place before changed() goes out, so a bar that lays itself out then no
  // longer sees the old one.
  retire(std::exchange(titleView_, view));
  if (view) view->setParent(nullptr);
  emit changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item) {
  change(this, left_, QPointer(item));
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item) {
  // Null makes a list holding one null, which rightBarButtonItems() drops, so the right side ends
  // up empty.
  setRightBarButtonItems({item});
}

BarButtonItem* NavigationItem::rightBarButtonItem() const {
  const BarButtonItems items = rightBarButtonItems();
  return items.isEmpty() ? nullptr : items.last();
}

void NavigationItem::setRightBarButtonItems(const BarButtonItems& items) {
  right_ = {items.begin(), items.end()};
  emit changed();
}

BarButtonItems NavigationItem::rightBarButtonItems() const {
  BarButtonItems items(right_.begin(), right_.end());
  // An item destroyed elsewhere leaves a null pointer in right_, which is filtered out here on
  // each read.
  items.removeAll(nullptr);
  return items;
}

void NavigationItem::setHidesBackButton(bool hides) {
  change(this, hidesBackButton_, hides);
}

void TabBarItem::setTitle(const QString& title) {
  change(this, title_, title);
}

void TabBarItem::setImage(const Image& image) {
  image_ = image;
  emit changed();
}

void TabBarItem::setBadgeValue(const QString& value) {
  change(this, badge_, value);
}

}  // namespace zerb::ui
