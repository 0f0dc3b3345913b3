// Animations. Each one dies with the object it belongs to, and then calls nothing.
#pragma once

#include <QRect>
#include <chrono>
#include <functional>

class QObject;
class QWidget;

namespace zerb::ui {

using Duration = std::chrono::milliseconds;
inline constexpr Duration kStandardDuration{250};

// Calls `step` with an eased progress from 0 to 1, then `done`. With a zero duration, or with
// animations off, step(1) runs at once and `done` on the next pass of the event loop.
// A later animation of the same owner and `channel` replaces this one, whose `done` never runs.
void animate(QObject* owner, const char* channel, Duration duration,
             std::function<void(qreal)> step, std::function<void()> done = {});
// Stops the animation where it is.
void stopAnimation(QObject* owner, const char* channel);

// Moves and resizes a widget that no layout manages. Its channel is "geometry".
void animateGeometry(QWidget* widget, const QRect& to, Duration duration = kStandardDuration,
                     std::function<void()> done = {});
// Fades a widget, with its children, to an opacity from 0 to 1. Its channel is "opacity".
void animateOpacity(QWidget* widget, qreal to, Duration duration = kStandardDuration,
                    std::function<void()> done = {});

enum class Transition { Fade, Push, Pop, Cover, Uncover };

// Call just before changing what `host` shows. The change itself takes effect at once; the user
// sees a transition from the old picture to the new one.
void playTransition(QWidget* host, Transition transition);

void setAnimationsEnabled(bool enabled);
bool animationsEnabled();

}  // namespace zerb::ui
