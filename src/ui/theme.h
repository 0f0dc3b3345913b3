// The look of the product: every colour, radius, spacing and font that the kit and the screens use.
#pragma once

#include <QColor>
#include <QFont>

namespace zerb::ui::theme {

inline constexpr QColor kNavy{0, 62, 115};  // bars
inline constexpr QColor kOnNavy{255, 255, 255};
inline constexpr QColor kFocusOnNavy{125, 190, 255};
inline constexpr QColor kAccent{10, 104, 200};     // whatever can be pressed on a light surface
inline constexpr QColor kOnAccent{255, 255, 255};  // text on a row that is filled with kAccent
inline constexpr QColor kDestructive{208, 44, 40};
inline constexpr QColor kSuccess{38, 166, 91};
inline constexpr QColor kWarning{235, 148, 18};

inline constexpr QColor kBackground{241, 243, 247};  // behind groups
inline constexpr QColor kSurface{255, 255, 255};     // rows, cards, alerts
inline constexpr QColor kFill{228, 232, 239};        // tracks and search fields
inline constexpr QColor kSeparator{219, 224, 231};
inline constexpr QColor kOutline{196, 203, 213};
inline constexpr QColor kPressed{15, 35, 65, 28};  // laid over whatever is pressed
inline constexpr QColor kSelection{220, 234, 251};
inline constexpr QColor kScrim{8, 18, 32, 115};  // dims the window behind an overlay
inline constexpr QColor kDarkPanel{30, 36, 46, 250};
// Shades the top of a phone's list, and what follows its last row, fading into kBackground.
inline constexpr QColor kListShade{85, 85, 85, 56};

inline constexpr QColor kText{22, 29, 39};
inline constexpr QColor kSecondaryText{97, 108, 124};
inline constexpr QColor kDisabledText{158, 166, 178};

inline constexpr int kTouchTarget = 44;
inline constexpr int kNavigationBarHeight = 48;
inline constexpr int kToolbarHeight = 44;
inline constexpr int kTabBarHeight = 52;
inline constexpr int kMargin = 16;
inline constexpr int kSpacing = 8;
inline constexpr int kRadius = 10;       // groups, buttons, fields
inline constexpr int kPanelRadius = 14;  // alerts, sheets, popovers
inline constexpr int kReadableWidth = 720;
inline constexpr int kMasterWidth = 320;
// A finger that moves further than this is dragging, not tapping.
inline constexpr int kTouchSlop = 10;
inline constexpr qreal kDisabledOpacity = 0.4;

enum class TextStyle { LargeTitle, Title, Headline, Body, Subhead, Footnote, Caption };

QFont font(TextStyle style);
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// Gives the application its style, palette and font. Window does this; calling it again is
// harmless.
void apply();

}  // namespace zerb::ui::theme
