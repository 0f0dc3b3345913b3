#include "platform/keyboard_table.h"

// This header names a field `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace zerb::platform {
namespace {

template <typename T, void (*release)(T*)>
struct Releaser {
  void operator()(T* object) const { release(object); }
};
using Context = std::unique_ptr<xkb_context, Releaser<xkb_context, xkb_context_unref>>;
using Keymap = std::unique_ptr<xkb_keymap, Releaser<xkb_keymap, xkb_keymap_unref>>;
using State = std::unique_ptr<xkb_state, Releaser<xkb_state, xkb_state_unref>>;

constexpr xkb_keysym_t kFirstLatin1 = 0x20;
constexpr xkb_keysym_t kLastLatin1 = 0xFF;
constexpr xkb_level_index_t kPlainLevel = 0;
constexpr xkb_level_index_t kShiftLevel = 1;
// What a character first found on each level needs: the levels without Shift, with it, with AltGr,
// and with both.
constexpr KeyLevel kFoundOn[] = {KeyLevel::Plain, KeyLevel::Shifted, KeyLevel::AltGr,
                                 KeyLevel::ShiftedAltGr};
// The parts of the keyboard's state that say which layout is in force.
constexpr uint16_t kGroupParts = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_BASE |
                                 XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

// A key that has fewer layouts than the keymap wraps round to its first.
xkb_layout_index_t layoutOfKey(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout) {
  const xkb_layout_index_t count = xkb_keymap_num_layouts_for_key(keymap, key);
  return count == 0 ? XKB_LAYOUT_INVALID : layout % count;
}

std::span<const xkb_keysym_t> symbolsAt(xkb_keymap* keymap, xkb_keycode_t key,
                                        xkb_layout_index_t layout, xkb_level_index_t level) {
  const xkb_layout_index_t ofKey = layoutOfKey(keymap, key, layout);
  if (ofKey == XKB_LAYOUT_INVALID) return {};
  const xkb_keysym_t* symbols = nullptr;
  const int count = xkb_keymap_key_get_syms_by_level(keymap, key, ofKey, level, &symbols);
  return {symbols, static_cast<size_t>(std::max(count, 0))};
}

// Each character is where the first key that types it has it, every key's first level looked at
// before any key's second, that before any key's third, and that before any key's fourth. A key of
// one level types the same with Shift.
LocalKeyTable tableOf(xkb_keymap* keymap, xkb_layout_index_t layout) {
  LocalKeyTable table{};
  for (xkb_level_index_t level = kPlainLevel; level < std::size(kFoundOn); ++level) {
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap);
         ++key) {
      for (const xkb_keysym_t symbol : symbolsAt(keymap, key, layout, level)) {
        if (symbol < kFirstLatin1 || symbol > kLastLatin1 || table[symbol] != KeyLevel::None) {
          continue;
        }
        if (level != kPlainLevel) {
          table[symbol] = kFoundOn[level];
          continue;
        }
        const xkb_layout_index_t ofKey = layoutOfKey(keymap, key, layout);
        const std::span<const xkb_keysym_t> shifted = symbolsAt(keymap, key, layout, kShiftLevel);
        const bool oneLevel = xkb_keymap_num_levels_for_key(keymap, key, ofKey) == 1;
        const bool either = oneLevel || std::ranges::find(shifted, symbol) != shifted.end();
        table[symbol] = either ? KeyLevel::Either : KeyLevel::Plain;
      }
    }
  }
  return table;
}

// A key map in which no character takes Shift counts as none: an on-screen keyboard loads one, a
// key for each character it types, and it says nothing of the keys in front of the user. A layout
// with no such character, as Irish Ogham, has its Latin-1 characters on keys of one level, which
// need no table. A character on the fourth level takes Shift too.
std::optional<LocalKeyTable> layoutTableOf(xkb_keymap* keymap, xkb_layout_index_t layout) {
  const LocalKeyTable table = tableOf(keymap, layout);
  const bool takesShift = std::ranges::any_of(table, [](KeyLevel level) {
    return level == KeyLevel::Shifted || level == KeyLevel::ShiftedAltGr;
  });
  if (!takesShift) return std::nullopt;
  return table;
}

// A key map just compiled: nothing where it failed or has no such layout.
std::optional<LocalKeyTable> tableOfCompiled(const Keymap& keymap, unsigned active) {
  if (!keymap || active >= xkb_keymap_num_layouts(keymap.get())) return std::nullopt;
  return layoutTableOf(keymap.get(), active);
}

}  // namespace

std::optional<LocalKeyTable> keyTableOfLayouts(const char* layouts, const char* variants,
                                               unsigned active) {
  const Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (!context) return std::nullopt;
  const xkb_rule_names names{.model = "pc105", .layout = layouts, .variant = variants};
  const Keymap keymap(
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  return tableOfCompiled(keymap, active);
}

std::optional<LocalKeyTable> keyTableOfKeymap(const std::string& text) {
  const Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (!context) return std::nullopt;
  const Keymap keymap(xkb_keymap_new_from_string(
      context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  return tableOfCompiled(keymap, 0);
}

// The program's own connection to the X server, on which the window system reports every change of
// the keyboard.
struct LocalKeyboard::X11 {
  xcb_connection_t* connection = nullptr;
  int32_t device = -1;
  uint8_t firstEvent = 0;
  Context context{xkb_context_new(static_cast<xkb_context_flags>(
      XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES))};
};

LocalKeyboard::LocalKeyboard(QObject* parent) : QObject(parent) {
  // Other platforms may answer for X11 too, without a connection of their own.
  const bool onX11 = qGuiApp && QGuiApplication::platformName() == "xcb";
  const auto* x11 = onX11 ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  auto candidate = std::make_unique<X11>();
  if (x11 && x11->connection() && candidate->context &&
      xkb_x11_setup_xkb_extension(x11->connection(), XKB_X11_MIN_MAJOR_XKB_VERSION,
                                  XKB_X11_MIN_MINOR_XKB_VERSION,
                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                  &candidate->firstEvent, nullptr)) {
    candidate->connection = x11->connection();
    candidate->device = xkb_x11_get_core_keyboard_device_id(candidate->connection);
    if (candidate->device >= 0) x11_ = std::move(candidate);
  }
  if (x11_) QCoreApplication::instance()->installNativeEventFilter(this);
  read();
}

LocalKeyboard::~LocalKeyboard() {
  if (x11_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void LocalKeyboard::update() {
  if (std::exchange(stale_, false)) read();
}

bool LocalKeyboard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != x11_->firstEvent) return false;
  switch (event->pad0) {  // the kind of keyboard event
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY: changed(); break;
    case XCB_XKB_STATE_NOTIFY:
      if (reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event)->changed & kGroupParts) {
        changed();
      }
      break;
  }
  return false;
}

// A change comes as a burst of events, and is read once they have been handled.
void LocalKeyboard::changed() {
  if (std::exchange(stale_, true)) return;
  QMetaObject::invokeMethod(this, &LocalKeyboard::update, Qt::QueuedConnection);
}

void LocalKeyboard::read() {
  std::optional<LocalKeyTable> table;
  if (x11_) {
    const Keymap keymap(xkb_x11_keymap_new_from_device(x11_->context.get(), x11_->connection,
                                                       x11_->device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    const State state(
        keymap ? xkb_x11_state_new_from_device(keymap.get(), x11_->connection, x11_->device)
               : nullptr);
    if (state) {
      table = layoutTableOf(keymap.get(),
                            xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    }
  }
  setLocalKeyTable(table);
}

}  // namespace zerb::platform
