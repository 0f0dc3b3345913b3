// The extra-keys keypad: panels of the keys that an on-screen keyboard lacks, shown in its place.
#pragma once

#include <QWidget>

#include "screens/session/key_pad_tables.h"

namespace zerb {

class KeyPad : public QWidget {
  Q_OBJECT

 public:
  explicit KeyPad(QWidget* parent);

  // The height of a panel where there is no on-screen keyboard to take it from.
  static int nominalHeight(bool landscape);

  // Shows this panel, with the keys for the current host.
  void showKeyPanel(KeyPanel panel);

 signals:
  // A key's chord, after the latched modifiers.
  void chordPressed(const zerb::KeyChord& chord);
  // A key whose character the host's layout does not hold.
  void characterPressed(QChar character);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  class Cap;

  void keyPadPress(const KeyPadKey& key);
  void sendKeyPadPress(const KeyChord& chord);
  void layOut();

  std::vector<Cap*> caps_;
};

}  // namespace zerb
