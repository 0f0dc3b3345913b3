// The information page: one HTML document, shown modally until the user confirms it.
#pragma once

#include <functional>
#include <optional>

#include "ui/view_controller.h"

namespace zerb {

class InfoPageViewController : public ui::ViewController {
 public:
  enum class ViewType { AskToShowAgain = 0, OkOrCancel = 1 };

  struct Content {
    QString htmlString = {};  // wins over the file
    QString fileName = {};    // of the program's own help, without ".html"
    QString backgroundImageName = {};
    ViewType viewType = ViewType::AskToShowAgain;
  };

  // Hears of OK, with the check box's state where there is one. Cancel is not reported.
  using Completion = std::function<void(std::optional<bool> showNextTime)>;

  InfoPageViewController(Content content, Completion infoPageDismissed);

  // The page that greets the first launch of each version.
  static Content welcomeContent();

 private:
  void viewDidLoad() override;
  void viewDidLayout() override;
  QWidget* makeButtons();
  void okPressed(std::optional<bool> showNextTime);

  const Content content_;
  const Completion infoPageDismissed_;
  QWidget* backdrop_ = nullptr;
};

}  // namespace zerb
