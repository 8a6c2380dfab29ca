/*
 * Reads the colour packs from a JSON list, stopping at the first bad entry; packs read before it
 * stay in the output, so a caller must heed a false result.
 */
#include "game/Packs/Colors.h"

#include <cstdint>

namespace ringmerge {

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
    c.Optional("displayName", p.displayName);
    c.Optional("sprite", p.sprite);
    c.Optional("purchased", p.purchased);
    c.Optional("back", p.back);
    // The first two colours stand in as the background unless the entry gives backTop or
    // backBottom, so the length check must come before these lines.
    p.backTop = p.colors[0];
    p.backBottom = p.colors[1];
    c.Optional("backTop", p.backTop);
    c.Optional("backBottom", p.backBottom);
    if (!c.ok()) return false;
    out.colorArray.push_back(std::move(p));
  }
  if (out.colorArray.empty()) return r.Fail("colorArray", "holds no pack");
  return true;
}

}  // namespace ringmerge
