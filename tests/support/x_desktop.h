// The far side of a remote session: what is on an X server's screen, and the input that reaches it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "support/picture.h"

namespace zerb::test {

struct DesktopEvent {
  enum class Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, Motion };
  Kind kind;
  // The keysym, with the modifiers applied, or the button: 1 left, 3 right, 4 and 5 the wheel.
  uint32_t code = 0;
  // Where the pointer was on the screen.
  int x = 0;
  int y = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// Covers the screen with a window that has the focus and an invisible pointer. Every drawing call
// returns when the server has carried it out. For one thread at a time.
class XDesktop {
 public:
  using WindowId = unsigned long;

  // Throws std::runtime_error when `display` (":N") cannot be opened.
  explicit XDesktop(const std::string& display);
  ~XDesktop();

  int width() const;
  int height() const;

  // Draws on the backdrop.
  void paint(const Picture& picture, int x = 0, int y = 0);
  // Puts a borderless window above the backdrop.
  WindowId showWindow(const Picture& picture, int x, int y);
  // The server does this with a screen-to-screen copy.
  void moveWindow(WindowId window, int x, int y);
  // Sends any program's window what a window manager sends for its close button.
  void askToClose(WindowId window);

  Picture dump();
  // Empty when the RGB555 `pixels` show what is on the screen now; see `test::difference`.
  std::string difference(std::span<const uint16_t> pixels, int tolerance = 0);

  // The input received so far, oldest first. These calls do not wait: poll them with `waitUntil`.
  std::vector<DesktopEvent> events();
  std::vector<DesktopEvent> events(DesktopEvent::Kind kind);
  // The keysyms pressed so far, without the modifier keys themselves.
  std::vector<uint32_t> keysPressed();
  // The characters among them, as UTF-8, with Return as a line feed; not those of the keypad.
  std::string typedText();
  void clearEvents();
  // The key codes that are down on the server now.
  std::vector<int> keysHeld();

  // A key held down repeats after `delayMs`, `perSecond` times a second, as a user's keyboard
  // does; the desktop is made with repeating off.
  void repeatHeldKeys(int delayMs, int perSecond);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zerb::test
