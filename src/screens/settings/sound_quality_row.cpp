#include "screens/settings/sound_quality_row.h"

#include <QVBoxLayout>
#include <algorithm>

#include "desktop/connect_settings.h"
#include "model/settings_access.h"
#include "platform/strings.h"
#include "ui/controls.h"

namespace zerb {
namespace {

using namespace ConnectionManagerHelper;

constexpr const char* kLevelKeys[] = {
    "SETTINGS_ITEM_SOUND_QUALITY_OFF",  "SETTINGS_ITEM_SOUND_QUALITY_LOW",
    "SETTINGS_ITEM_SOUND_QUALITY_MED",  "SETTINGS_ITEM_SOUND_QUALITY_HIGH",
    "SETTINGS_ITEM_SOUND_QUALITY_AUTO", "SETTINGS_ITEM_SOUND_QUALITY_ONSERVER",
};

int storedLevel() {
  const double stored = getSettingsItem(setting::kSoundQuality).value_or("0").toDouble();
  return stored > kSoundOff ? qRound(std::min<double>(stored, kSoundAtServer)) : kSoundOff;
}

void storeLevel(int level) {
  const QString text = QString::number(level);
  if (getSettingsItem(setting::kSoundQuality) != text)
    setSettingsItem(text, setting::kSoundQuality, false);
}

QString getSoundQualityString(int level) {
  return localized("SETTINGS_ITEM_SOUND_STRING") + ": " + localized(kLevelKeys[level]);
}

}  // namespace

void SoundQualityRow::storeCanonicalLevel() {
  storeLevel(storedLevel());
}

SoundQualityRow::SoundQualityRow() : label_(new ui::Label) {
  auto* slider = new ui::Slider(kSoundOff, kSoundAtServer, storedLevel());
  slider->setAccessibleName(localized("SETTINGS_ITEM_SOUND_STRING"));
  connect(slider, &QSlider::valueChanged, this, &SoundQualityRow::settingsRdpSoundQualitySlider);
  settingsRdpSoundQualitySlider(slider->value());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, ui::theme::kSpacing, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(label_);
  layout->addWidget(slider);
}

void SoundQualityRow::settingsRdpSoundQualitySlider(int level) {
  storeLevel(level);
  label_->setText(getSoundQualityString(level));
}

}  // namespace zerb
