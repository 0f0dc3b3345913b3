// The settings screen. It only writes the settings; each takes effect when its reader next looks.
#pragma once

#include "platform/notifications.h"
#include "screens/settings/settings_sections.h"
#include "ui/table_view.h"

namespace zerb {

// On a phone it shows every section. On a tablet it is embedded in a pane and shows one.
class ConnectionSettingsTableViewController : public ui::TableViewController {
 public:
  ConnectionSettingsTableViewController();

  // The section that a tablet shows, as an index into settingsSections().
  void setSelectedSection(int section);
  // Shows what is stored now.
  void updateView();

 private:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  int numberOfSections() override;
  int numberOfRowsInSection(int section) override;
  int heightForRow(ui::IndexPath path) override;
  QString titleForHeaderInSection(int section) override;
  QString titleForFooterInSection(int section) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;

  const SettingsSection& sectionAt(int section) const;
  const SettingsItem& itemAt(ui::IndexPath path) const;
  QWidget* makeSettingsSwitch(const SettingsItem& item);
  QWidget* makeSignInButton();
  QWidget* makeEraseButton();

  void SettingsButtonClicked_Quennet();
  void handleStatusInfo(int status);
  void SettingsButtonClicked_RemoveAllConnections(QWidget* button);
  void passcodeButtonClicked();

  int selectedSection_ = 0;
  platform::Observation signOnStatus_;
  platform::Observation settingsUpdated_;
};

}  // namespace zerb
