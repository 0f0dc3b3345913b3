// A page of the popup in which a tablet asks what kind of computer to add.
#pragma once

#include <functional>
#include <vector>

#include "ui/table_view.h"

namespace zerb {

class ConnectionInfoPopupViewController : public ui::ViewController, private ui::TableSource {
  Q_OBJECT

 public:
  enum class Page { ChooseType, ChooseMethod, AutomaticInfo };

  // The choices of the first page, and of the second.
  static constexpr int kAutomaticTag = 1;
  static constexpr int kManualTag = 2;
  static constexpr int kRdpTag = 1;
  static constexpr int kVncTag = 2;
  static constexpr int kBrokerTag = 3;

  // Hears the choice that ends the popup: a method, or automatic discovery while signed out.
  using Delegate = std::function<void(Page page, int tag)>;

  ConnectionInfoPopupViewController(Page page, Delegate delegate);

 protected:
  void viewDidLoad() override;

 private:
  struct Choice {
    int tag;
    QString title;
    const char* descriptionKey;
    const char* picture;
  };

  int numberOfRowsInSection(int) override { return static_cast<int>(choices_.size()); }
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;
  void buttonPressed(int tag);

  Page page_;
  Delegate delegate_;
  std::vector<Choice> choices_;
  ui::TableView* table_ = nullptr;
};

}  // namespace zerb
