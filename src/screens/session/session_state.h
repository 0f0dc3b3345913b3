// The state that the pieces of the session screen share. Main thread only.
#pragma once

namespace zerb {

// What the next touch on the remote desktop does.
enum class ClickMode { Hover = -1, Normal = 0, RightClickOnce = 1 };
inline ClickMode gRightClickMode = ClickMode::Normal;

// The latched modifier keys, as bits.
inline constexpr int kLatchedCtrl = 1;
inline constexpr int kLatchedAlt = 2;
inline constexpr int kLatchedWinOrCmd = 4;
inline int ctrlAltFnKeyFlag = 0;

// What stands at the bottom of the screen for typing.
enum class KeyboardState { None = 0, System = 1, FunctionKeys = 2, Combinations = 4, Arrows = 8 };

// Taps and keys click. Copied from the settings at every session start.
inline bool gTapSoundEnabled = true;

// The session screen was left for one of its own lists; the computer list is to bring it back.
inline bool gReturningFromMainHelpFlag = false;

}  // namespace zerb
