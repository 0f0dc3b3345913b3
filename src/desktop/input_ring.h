// The input ring: the user's keys and mouse events on their way from the main thread to the
// protocol thread. The events have one form for every protocol; the consumer translates them.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "base/fd.h"

namespace zerb {

// Event types.
inline constexpr uint16_t kInputSynchronize = 0;  // p1: the lock keys that are on; RDP only
inline constexpr uint16_t kInputScanCode = 4;     // p1: a scan code of set 1
inline constexpr uint16_t kInputUnicode = 5;      // p1: one UTF-16 unit
inline constexpr uint16_t kInputMouse = 0x8001;   // p1, p2: x and y in remote pixels
inline constexpr uint16_t kInputWheel = 0x8008;   // p1: kWheelDown or kWheelUp; one step

// Flags of scan-code and Unicode events. Every press is followed by its release.
inline constexpr uint16_t kKeyExtended = 0x0100;
inline constexpr uint16_t kKeyReleased = 0x8000;
// Over VNC only: a keyboard's key sent by its position, which goes with the modifiers as the user
// holds them. The scan codes that type a character go with those of the character's level.
inline constexpr uint16_t kKeyAsHeld = 0x0001;

// Flags of mouse events: kMouseMove alone, or one button with or without kMousePressed.
inline constexpr uint16_t kMouseMove = 0x0800;
inline constexpr uint16_t kMouseButton1 = 0x1000;  // left
inline constexpr uint16_t kMouseButton2 = 0x2000;  // right
inline constexpr uint16_t kMouseButton3 = 0x4000;  // middle
inline constexpr uint16_t kMousePressed = 0x8000;

// Lock keys. Synchronizing them also lets go of every key that is held.
inline constexpr uint16_t kLockNum = 0x02;
inline constexpr uint16_t kLockCaps = 0x04;

inline constexpr uint16_t kWheelUp = 0;
inline constexpr uint16_t kWheelDown = 1;

struct buffered_input {
  uint16_t type = 0;
  uint16_t flags = 0;
  uint16_t p1 = 0;
  uint16_t p2 = 0;

  bool operator==(const buffered_input&) const = default;
};

// Safe to use from any thread. It never blocks and never overwrites an unread event.
class InputRing {
 public:
  static constexpr size_t kCapacity = 256;

  // Queues `event` and wakes the consumer. Returns false when the ring is full. The release of a
  // key or button is never refused, so that nothing stays held on the remote computer.
  bool push(buffered_input event);

  // How many more events `push` is sure to take.
  size_t room() const;

  // Replaces the contents of `events` with everything queued, oldest first. A consumer that passes
  // the same vector every time causes no allocation.
  void drain(std::vector<buffered_input>& events);

  // Forgets everything queued.
  void clear();

  // For `poll`: readable exactly while events are queued. Never read or close it.
  int wakeDescriptor() const;

 private:
  mutable std::mutex mutex_;
  std::vector<buffered_input> events_;
  Wakeup wakeup_;
};

// The ring of the running session, RDP or VNC. It is emptied when a session starts.
extern InputRing bufferedInputs;

}  // namespace zerb
