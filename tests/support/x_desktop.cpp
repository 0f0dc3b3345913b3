/*
 * Turns an X display into a desktop that a test can paint, read back and watch for input. One
 * backdrop window covers the root; `paint` changes the pixmap behind it, `showWindow` puts windows
 * on top, and `dump` reads the result from the root. Input that reaches the backdrop waits in
 * Xlib's queue until `events` moves it into the list in `State`, from which the other queries are
 * filtered. The methods that change the screen end in `XSync`, so the server has handled the
 * change when they return.
 */
#include "support/x_desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <stdexcept>

namespace zerb::test {
namespace {

constexpr unsigned kDepth = 24;
constexpr long kInputMask =
    KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// A template, because the key, button and motion events of Xlib share these field names but no
// common type. `state` holds the modifiers from just before the event: pressing Shift alone
// reports `shift` as false, and releasing it as true.
template <typename XInputEvent>
DesktopEvent describe(DesktopEvent::Kind kind, unsigned long code, const XInputEvent& event) {
  return {.kind = kind,
          .code = static_cast<uint32_t>(code),
          .x = event.x_root,
          .y = event.y_root,
          .shift = (event.state & ShiftMask) != 0,
          .control = (event.state & ControlMask) != 0,
          .alt = (event.state & Mod1Mask) != 0};
}

}  // namespace

struct XDesktop::State {
  Display* display = nullptr;
  Window root = 0;
  Window backdrop = 0;
  Pixmap backdropPixels = 0;
  // Grows with each call of `XDesktop::events` until `clearEvents` empties it.
  std::vector<DesktopEvent> events;

  Pixmap makePixmap(const Picture& picture) {
    const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(picture.width),
                                        static_cast<unsigned>(picture.height), kDepth);
    draw(pixmap, picture, 0, 0);
    return pixmap;
  }

  // Takes the picture by value because `XCreateImage` wants a pointer to mutable data.
  void draw(Drawable target, Picture picture, int x, int y) {
    const auto width = static_cast<unsigned>(picture.width);
    const auto height = static_cast<unsigned>(picture.height);
    // The final 0 lets Xlib work out the length of a row: at 32 bits a pixel, a width of 640 gives
    // 2560 bytes.
    XImage* image =
        XCreateImage(display, DefaultVisual(display, 0), kDepth, ZPixmap, 0,
                     reinterpret_cast<char*>(picture.pixels.data()), width, height, 32, 0);
    XPutImage(display, target, DefaultGC(display, 0), image, 0, 0, x, y, width, height);
    // `XDestroyImage` would free the pixels, which belong to the vector of `picture`.
    image->data = nullptr;
    XDestroyImage(image);
  }

  // The server repaints a window from its background by itself, so nobody handles exposures.
  Window makeWindow(Window parent, Pixmap background, int x, int y, const Picture& size) {
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = background;
    // Keeps a window manager from moving or framing the window, and lets the map request take
    // effect directly.
    attributes.override_redirect = True;
    const Window window =
        XCreateWindow(display, parent, x, y, static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height), 0, CopyFromParent, InputOutput, nullptr,
                      CWBackPixmap | CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    return window;
  }

  // Servers paint the pointer into the picture they send, but not into a dump.
  void hidePointer() {
    const char clear[8] = {};
    // The empty bitmap serves as both shape and mask. A mask without set bits paints nothing, so
    // the colour does not matter.
    const Pixmap shape = XCreateBitmapFromData(display, root, clear, 8, 8);
    XColor black{};
    XDefineCursor(display, root, XCreatePixmapCursor(display, shape, shape, &black, &black, 0, 0));
  }

  void record(XEvent& event) {
    using Kind = DesktopEvent::Kind;
    if (event.type == KeyPress || event.type == KeyRelease) {
      KeySym keysym = NoSymbol;
      // Applies the modifiers of the event, so the A key with Shift gives the keysym of `A`, not
      // of `a`.
      XLookupString(&event.xkey, nullptr, 0, &keysym, nullptr);
      const Kind kind = event.type == KeyPress ? Kind::KeyDown : Kind::KeyUp;
      events.push_back(describe(kind, keysym, event.xkey));
    } else if (event.type == ButtonPress || event.type == ButtonRelease) {
      const Kind kind = event.type == ButtonPress ? Kind::ButtonDown : Kind::ButtonUp;
      events.push_back(describe(kind, event.xbutton.button, event.xbutton));
    } else if (event.type == MotionNotify) {
      events.push_back(describe(Kind::Motion, 0, event.xmotion));
    } else if (event.type == MappingNotify) {
      // Xlib caches the key mapping. Without this, keys pressed after a change would be looked up
      // in the old one.
      XRefreshKeyboardMapping(&event.xmapping);
    }
  }
};

XDesktop::XDesktop(const std::string& display) : state_(std::make_unique<State>()) {
  State& x = *state_;
  x.display = XOpenDisplay(display.c_str());
  if (!x.display) throw std::runtime_error("cannot open display " + display);
  // `hidePointer`, `makePixmap` and `makeWindow` use the root, so it must be set before them.
  x.root = DefaultRootWindow(x.display);
  x.hidePointer();
  const Picture black = solidPicture(width(), height(), 0);
  x.backdropPixels = x.makePixmap(black);
  x.backdrop = x.makeWindow(x.root, x.backdropPixels, 0, 0, black);
  // Windows from `showWindow` select no input of their own, so pointer events over them pass up to
  // the backdrop and are recorded too.
  XSelectInput(x.display, x.backdrop, kInputMask);
  // Focus can go just to a viewable window, so this must follow the mapping in `makeWindow`.
  XSetInputFocus(x.display, x.backdrop, RevertToParent, CurrentTime);
  XAutoRepeatOff(x.display);  // On a slow machine one press would otherwise arrive as several.
  // Xlib reads the key mapping when it first looks up a key. Read that late, it was seen to lack a
  // keysym that a VNC server had just added for a character that the mapping did not have.
  XkbKeycodeToKeysym(x.display, 0, 0, 0);
  XSync(x.display, False);
}

XDesktop::~XDesktop() {
  // Closing the connection makes the server free the windows, pixmaps and cursor created through
  // it, which is why nothing frees them one by one.
  XCloseDisplay(state_->display);
}

int XDesktop::width() const {
  return DisplayWidth(state_->display, 0);
}

int XDesktop::height() const {
  return DisplayHeight(state_->display, 0);
}

void XDesktop::paint(const Picture& picture, int x, int y) {
  state_->draw(state_->backdropPixels, picture, x, y);
  // A server may have copied the pixmap when it became the background, so it is set again after
  // drawing. Clearing the area then repaints it from the new background, without touching the
  // windows on top.
  XSetWindowBackgroundPixmap(state_->display, state_->backdrop, state_->backdropPixels);
  XClearArea(state_->display, state_->backdrop, x, y, static_cast<unsigned>(picture.width),
             static_cast<unsigned>(picture.height), False);
  XSync(state_->display, False);
}

XDesktop::WindowId XDesktop::showWindow(const Picture& picture, int x, int y) {
  const Window window =
      state_->makeWindow(state_->backdrop, state_->makePixmap(picture), x, y, picture);
  XSync(state_->display, False);
  return window;
}

void XDesktop::moveWindow(WindowId window, int x, int y) {
  XMoveWindow(state_->display, window, x, y);
  XSync(state_->display, False);
}

void XDesktop::askToClose(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(state_->display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(state_->display, "WM_DELETE_WINDOW", False));
  // An event sent with an empty mask goes to the client that created the window, which is then
  // expected to close it by itself.
  XSendEvent(state_->display, window, False, NoEventMask, &event);
  XSync(state_->display, False);
}

Picture XDesktop::dump() {
  Picture picture = solidPicture(width(), height(), 0);
  // An image of the root includes the windows on it.
  XImage* image = XGetImage(state_->display, state_->root, 0, 0, static_cast<unsigned>(width()),
                            static_cast<unsigned>(height()), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("cannot read the screen");
  // Copies all rows at once, which relies on 32 bits a pixel and no padding between rows.
  std::memcpy(picture.pixels.data(), image->data, picture.pixels.size() * sizeof(uint32_t));
  XDestroyImage(image);
  // At depth 24 the top byte carries no colour and may hold anything; clearing it turns 0xFF123456
  // into 0x123456, so equal colours compare equal.
  for (uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
  return picture;
}

std::string XDesktop::difference(std::span<const uint16_t> pixels, int tolerance) {
  // The qualifier is needed because the member of the same name hides the free function.
  return test::difference(dump(), pixels, tolerance);
}

std::vector<DesktopEvent> XDesktop::events() {
  // Makes the server handle what was sent and brings the events it has already produced into the
  // queue. The result is the whole list since the last `clearEvents`, not just the new events.
  XSync(state_->display, False);
  while (XPending(state_->display) > 0) {
    XEvent event;
    XNextEvent(state_->display, &event);
    state_->record(event);
  }
  return state_->events;
}

std::vector<DesktopEvent> XDesktop::events(DesktopEvent::Kind kind) {
  std::vector<DesktopEvent> chosen = events();
  std::erase_if(chosen, [kind](const DesktopEvent& event) { return event.kind != kind; });
  return chosen;
}

std::vector<uint32_t> XDesktop::keysPressed() {
  std::vector<uint32_t> keysyms;
  for (const DesktopEvent& event : events(DesktopEvent::Kind::KeyDown)) {
    if (!IsModifierKey(event.code)) keysyms.push_back(event.code);
  }
  return keysyms;
}

std::string XDesktop::typedText() {
  constexpr uint32_t kFirstFunctionKey = 0xFF00;  // then the keypad, and keys such as Tab
  std::string text;
  for (const uint32_t keysym : keysPressed()) {
    // Return lies above `kFirstFunctionKey`, so it must be handled before the test below drops it.
    if (keysym == XK_Return) {
      text += '\n';
      continue;
    }
    // The keysym 0x61 gives `a`. The 1 of the keypad is 0xFFB1, beyond the limit, so it counts as
    // 0 and is skipped although it has a character.
    const uint32_t character = keysym < kFirstFunctionKey ? xkb_keysym_to_utf32(keysym) : 0;
    // Dead keys have no character; control characters are not typed text.
    if (character < ' ' || (character >= 0x7F && character < 0xA0)) continue;
    char utf8[7] = {};
    if (xkb_keysym_to_utf8(keysym, utf8, sizeof utf8) > 0) text += utf8;
  }
  return text;
}

void XDesktop::clearEvents() {
  // Fetches waiting events first; otherwise they would turn up after the clearing.
  events();
  state_->events.clear();
}

std::vector<int> XDesktop::keysHeld() {
  char keys[32] = {};
  XQueryKeymap(state_->display, keys);
  std::vector<int> held;
  for (int code = 0; code < 256; ++code) {
    // The server sends one bit for each of 256 key codes, lowest bit first: code 38 is bit 6 of
    // byte 4. These are key codes, not keysyms.
    if (keys[code / 8] & (1 << (code % 8))) held.push_back(code);
  }
  return held;
}

void XDesktop::repeatHeldKeys(int delayMs, int perSecond) {
  // Undoes the setting of the constructor, and repetition stays on afterwards.
  XAutoRepeatOn(state_->display);
  // XKB wants the interval in milliseconds, so 25 a second becomes 40. `perSecond` must lie
  // between 1 and 1000: zero would divide by zero, and more would round the interval down to 0.
  XkbSetAutoRepeatRate(state_->display, XkbUseCoreKbd, static_cast<unsigned>(delayMs),
                       static_cast<unsigned>(1000 / perSecond));
  XSync(state_->display, False);
}

}  // namespace zerb::test
