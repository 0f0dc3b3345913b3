// The settings row for the remote sound: a slider over the six levels, under the level's name.
#pragma once

#include <QWidget>

namespace zerb {

namespace ui {
class Label;
}

// Stores each level as it is chosen.
class SoundQualityRow : public QWidget {
 public:
  static constexpr int kHeight = 80;

  SoundQualityRow();

  // Puts the stored level in the form that the row writes: a whole number from 0 to 5.
  static void storeCanonicalLevel();

 private:
  void settingsRdpSoundQualitySlider(int level);

  ui::Label* label_;
};

}  // namespace zerb
