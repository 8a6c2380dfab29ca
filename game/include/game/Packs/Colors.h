// Colour-pack asset types: one pack (Colors) and the list of every pack (ColorList).
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/resources.h"

namespace ringmerge {

// One colour pack. Pictures and the background are image ids; the game paints them from the pack's
// own colours (the shop's swatches as sprite art, the background as the backdrop's gradient).
struct Colors {
  std::vector<eng::Color> colors;       // by value exponent modulo 14; at least 14
  std::vector<eng::Color> labelColors;  // the number's colour on each of them; optional, white where missing
  int price = 0;                        // soft currency; 0 is free
  std::string colorsName;               // key of the owned flag (and the name analytics reports)
  std::string displayName;              // optional: what the shop button shows instead of colorsName
  std::string sprite;                   // shop button picture
  std::string purchased;                // picture once owned
  std::string back;                     // background texture
  eng::Color backTop, backBottom;       // the background gradient the texture stands for

  const std::vector<eng::Color>& Arr() const { return colors; }
  // The colour of value exponent v and of the number drawn on it (v taken modulo 14).
  eng::Color PieceColor(int v) const;
  eng::Color LabelColor(int v) const;
  // The colours of the first values a board shows (2, 4, 8, ...): the shop's swatch.
  std::vector<eng::Color> FirstValues(int count) const;
  int Price() const { return price; }
  const std::string& ColorsName() const { return colorsName; }
  const std::string& DisplayName() const { return displayName.empty() ? colorsName : displayName; }
  const std::string& Sprite() const { return sprite; }
  const std::string& Purchased() const { return purchased; }
  const std::string& Back() const { return back; }
};

// The "ColorList" asset.
struct ColorList {
  std::vector<Colors> colorArray;
  const std::vector<Colors>& ColorArray() const { return colorArray; }
  static bool Read(eng::AssetReader& r, ColorList& out);
};

}  // namespace ringmerge
