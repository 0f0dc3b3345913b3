// One instance of the program for each profile. A second one hands its launch reference (a path or
// a URL) to the first and ends.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace zerb::platform {

class SingleInstance {
 public:
  enum class Outcome {
    First,       // This process now owns the profile, until this object is destroyed.
    HandedOver,  // The running instance took the reference.
    Failed       // Another instance owns the profile and does not answer.
  };

  // Runs on the main thread for each later instance; the reference is empty when it had none.
  using HandOverHandler = std::function<void(const QString& launchReference)>;

  SingleInstance();
  ~SingleInstance();

  // Claims the open profile, or passes `launchReference` to the instance that holds it.
  Outcome claim(const QString& launchReference);

  // Hand-overs are taken by the event loop, so set this before running it.
  void setHandOverHandler(HandOverHandler handler);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zerb::platform
