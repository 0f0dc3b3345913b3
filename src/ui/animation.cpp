#include "ui/animation.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include "ui/painting.h"
#include "ui/theme.h"

namespace zerb::ui {
namespace {

constexpr Duration kFadeDuration{160};
constexpr Duration kSlideDuration{280};
constexpr char kCurtainName[] = "zerbCurtain";

bool gEnabled = true;

QString animationName(const char* channel) {
  return QString("zerbAnimation:") + channel;
}

// Lies over a host whose content has already changed, and shows the way from one picture to the
// other.
class Curtain : public QWidget {
 public:
  Curtain(QWidget* host, QPixmap before, Transition transition)
      : QWidget(host), before_(std::move(before)), transition_(transition) {
    setObjectName(kCurtainName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(host->rect());
    hide();
    QMetaObject::invokeMethod(
        this, [this] { start(); }, Qt::QueuedConnection);
  }

  bool hasStarted() const { return started_; }

 private:
  void start() {
    started_ = true;
    if (transition_ != Transition::Fade) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      after_ = parentWidget()->grab();
    }
    show();
    raise();
    const auto step = [this](qreal progress) {
      progress_ = progress;
      update();
    };
    animate(this, "progress", transition_ == Transition::Fade ? kFadeDuration : kSlideDuration,
            step, [this] { deleteLater(); });
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    switch (transition_) {
      case Transition::Fade:
        painter.setOpacity(1 - progress_);
        painter.drawPixmap(0, 0, before_);
        break;
      case Transition::Push: slide(painter, before_, after_, progress_, {width(), 0}); break;
      case Transition::Pop: slide(painter, after_, before_, 1 - progress_, {width(), 0}); break;
      case Transition::Cover: slide(painter, before_, after_, progress_, {0, height()}); break;
      case Transition::Uncover:
        slide(painter, after_, before_, 1 - progress_, {0, height()});
        break;
    }
  }

  // `upper` comes in from `origin`; `share` says how far it has come.
  void slide(QPainter& painter, const QPixmap& lower, const QPixmap& upper, qreal share,
             QPoint origin) {
    painter.drawPixmap(qRound(-origin.x() * share / 4), 0, lower);
    painter.fillRect(rect(), withAlpha(theme::kScrim, share * 0.2));
    painter.drawPixmap(origin * (1 - share), upper);
  }

  QPixmap before_;
  QPixmap after_;
  Transition transition_;
  qreal progress_ = 0;
  bool started_ = false;
};

}  // namespace

void animate(QObject* owner, const char* channel, Duration duration,
             std::function<void(qreal)> step, std::function<void()> done) {
  stopAnimation(owner, channel);
  auto* animation = new QVariantAnimation(owner);
  animation->setObjectName(animationName(channel));
  const auto finish = [animation, done = std::move(done)] {
    if (animation->objectName().isEmpty()) return;  // stopped meanwhile
    animation->setObjectName({});
    animation->setParent(nullptr);  // `done` may destroy the owner
    animation->deleteLater();
    if (done) done();
  };
  if (!gEnabled || duration <= Duration::zero()) {
    QMetaObject::invokeMethod(animation, finish, Qt::QueuedConnection);
    step(1);
    return;
  }
  animation->setDuration(static_cast<int>(duration.count()));
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                   [step = std::move(step)](const QVariant& value) { step(value.toReal()); });
  QObject::connect(animation, &QVariantAnimation::finished, animation, finish);
  animation->start();
}

void stopAnimation(QObject* owner, const char* channel) {
  if (auto* animation = owner->findChild<QVariantAnimation*>(animationName(channel),
                                                             Qt::FindDirectChildrenOnly)) {
    animation->setObjectName({});
    animation->stop();
    animation->deleteLater();
  }
}

void animateGeometry(QWidget* widget, const QRect& to, Duration duration,
                     std::function<void()> done) {
  const auto step = [widget, from = widget->geometry(), to](qreal progress) {
    widget->setGeometry({from.topLeft() + (to.topLeft() - from.topLeft()) * progress,
                         from.size() + (to.size() - from.size()) * progress});
  };
  animate(widget, "geometry", duration, step, std::move(done));
}

void animateOpacity(QWidget* widget, qreal to, Duration duration, std::function<void()> done) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1);
    widget->setGraphicsEffect(effect);
  }
  const auto step = [effect, from = effect->opacity(), to](qreal progress) {
    effect->setOpacity(from + (to - from) * progress);
    effect->setEnabled(effect->opacity() < 1);  // an enabled effect costs a copy at every paint
  };
  animate(widget, "opacity", duration, step, std::move(done));
}

void playTransition(QWidget* host, Transition transition) {
  if (!gEnabled || !host || !host->isVisible()) return;
  auto* previous =
      static_cast<Curtain*>(host->findChild<QWidget*>(kCurtainName, Qt::FindDirectChildrenOnly));
  // Changes made in one go share the first one's transition: the user never saw the states between.
  if (previous && !previous->hasStarted()) return;
  QPixmap before = host->grab();
  delete previous;
  new Curtain(host, std::move(before), transition);
}

void setAnimationsEnabled(bool enabled) {
  gEnabled = enabled;
}

bool animationsEnabled() {
  return gEnabled;
}

}  // namespace zerb::ui
