/*
 * Maps piece values to a pack's colours and reads the pack list from its asset. Values wrap around
 * 14 slots, so Read insists on at least 14 colours per pack and PieceColor can index without a
 * check.
 */
#include "game/Packs/Colors.h"

#include <cstdint>

namespace ringmerge {

namespace {
constexpr int kCycle = 14;  // the colours repeat every 14 values
// The second modulo keeps negatives in range: 14 gives 0, 15 gives 1 and -1 gives 13.
size_t Slot(int v) { return static_cast<size_t>(((v % kCycle) + kCycle) % kCycle); }
}  // namespace

eng::Color Colors::PieceColor(int v) const { return colors[Slot(v)]; }

eng::Color Colors::LabelColor(int v) const {
  const size_t i = Slot(v);
  return i < labelColors.size() ? labelColors[i] : eng::Color::White();
}

std::vector<eng::Color> Colors::FirstValues(int count) const {
  std::vector<eng::Color> out;
  // Starts at 1, the lowest value drawn for a new piece, so slot 0 appears only from a count of 14
  // on.
  for (int v = 1; v <= count; ++v) out.push_back(PieceColor(v));
  return out;
}

bool ColorList::Read(eng::AssetReader& r, ColorList& out) {
  if (!r.Has("colorArray") || !r.json().at("colorArray").is_array())
    return r.Fail("colorArray", "is missing or not a list");
  const auto& arr = r.json().at("colorArray");
  for (size_t i = 0; i < arr.size(); ++i) {
    auto c = r.Child(arr[i], "colorArray[" + std::to_string(i) + "]");
    Colors p;
    if (!c.Field("colors", p.colors) || !c.Field("price", p.price, 0, INT32_MAX) ||
        !c.Field("colorsName", p.colorsName))
      return false;
    if (p.colors.size() < 14) return c.Fail("colors", "must hold at least 14 colours");
    c.Optional("labelColors", p.labelColors);
    c.Optional("displayName", p.displayName);
    c.Optional("sprite", p.sprite);
    c.Optional("purchased", p.purchased);
    c.Optional("back", p.back);
    // Defaults set before the optional reads, so a pack without its own gradient uses its first
    // two colours.
    p.backTop = p.colors[0];
    p.backBottom = p.colors[1];
    c.Optional("backTop", p.backTop);
    c.Optional("backBottom", p.backBottom);
    // Catches an optional field that is present but malformed. Packs read earlier stay in out even
    // when this returns false.
    if (!c.ok()) return false;
    out.colorArray.push_back(std::move(p));
  }
  if (out.colorArray.empty()) return r.Fail("colorArray", "holds no pack");
  return true;
}

}  // namespace ringmerge
