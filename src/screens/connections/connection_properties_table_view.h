// The connection editor: one computer as a table of its settings. Changes go straight into the
// entry.
#pragma once

#include "model/broker_front_end.h"
#include "screens/connections/connection_property_item.h"
#include "ui/table_view.h"

namespace zerb {

class BrokerConversation;

class ConnectionPropertiesTableView : public ui::TableViewController {
  Q_OBJECT

 public:
  // On a tablet, where it is presented, it has a Done button.
  explicit ConnectionPropertiesTableView(EntryPtr entry);

  // Closes the presented editor as its own button does, then runs `then`. The editor of a new
  // computer asks first, and runs nothing if the user goes on editing.
  virtual void closeAsItsButtonDoes(ui::Action then);

 signals:
  // After each change, so that the entry's owner can store it.
  void entryChanged();
  // The editor was presented, and has dismissed itself.
  void closed();

 protected:
  const EntryPtr& entry() const { return entry_; }
  void close();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

 private:
  int numberOfSections() override { return static_cast<int>(sections_.size()); }
  int numberOfRowsInSection(int section) override;
  QString titleForHeaderInSection(int section) override;
  QString titleForFooterInSection(int section) override;
  std::unique_ptr<ui::TableCell> cellForRow(ui::IndexPath path) override;
  void didSelectRow(ui::IndexPath path) override;

  ui::IndexPath pathOf(const QString& key) const;
  QString valueText(const ConnectionPropertyItem& item) const;
  void setValue(const QString& key, const QString& value);
  void switched(const QString& key, bool on);
  void editProperty(const ConnectionPropertyItem& item, const QStringList& choices = {});
  void editResolution();
  void lookUpAtBroker(const ConnectionPropertyItem& item, BrokerTransaction type);

  EntryPtr entry_;
  QList<ConnectionPropertySection> sections_;
  BrokerConversation* broker_;
  ConnectionPropertyItem brokerItem_;  // The row whose choices the broker is being asked for.
};

}  // namespace zerb
