/*
 * Builds the fonts, palette and style that give the application its look. apply() installs them
 * once per application object, while font() also serves code that needs a text of another size.
 * Both depend on family(), which settles the typeface at its first call and keeps that answer.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

namespace zerb::ui::theme {
namespace {

struct Face {
  int pixelSize;
  QFont::Weight weight;
};

// In the order of TextStyle.
constexpr Face kFonts[] = {
    {28, QFont::Bold},   {21, QFont::DemiBold}, {16, QFont::DemiBold}, {16, QFont::Normal},
    {14, QFont::Normal}, {13, QFont::Normal},   {11, QFont::Medium},
};

// The metrics are drawn for Inter. Without it the system's font serves.
QString family() {
  // Looked up once, so a font registered after the first call goes unnoticed here.
  static const QString name = QFontDatabase::hasFamily("Inter")
                                  ? QString("Inter")
                                  : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  return name;
}

QPalette palette() {
  QPalette palette(kSurface, kBackground);
  for (const auto role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
    // Without a group, setColor() fills all of them, so the disabled colour has to come second or
    // it would be overwritten.
    palette.setColor(role, kText);
    palette.setColor(QPalette::Disabled, role, kDisabledText);
  }
  palette.setColor(QPalette::Base, kSurface);
  palette.setColor(QPalette::ToolTipBase, kSurface);
  palette.setColor(QPalette::PlaceholderText, kDisabledText.darker(115));
  palette.setColor(QPalette::Highlight, kAccent);
  palette.setColor(QPalette::HighlightedText, kOnNavy);
  palette.setColor(QPalette::Link, kAccent);
  palette.setColor(QPalette::LinkVisited, kAccent);
  return palette;
}

}  // namespace

QFont font(TextStyle style) {
  // The index is not checked: a new TextStyle needs its entry at the same place in kFonts.
  const Face& face = kFonts[static_cast<int>(style)];
  return font(face.pixelSize, face.weight);
}

QFont font(int pixelSize, QFont::Weight weight) {
  QFont font(family());
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

void apply() {
  constexpr char kApplied[] = "zerbThemeApplied";
  if (qApp->property(kApplied).toBool()) return;
  qApp->setProperty(kApplied, true);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(palette());
  QApplication::setFont(font(TextStyle::Body));
}

}  // namespace zerb::ui::theme
