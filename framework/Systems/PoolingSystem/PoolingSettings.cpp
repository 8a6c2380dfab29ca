/*
 * Reads the list of pools from a settings asset, resolving each template path as it goes.
 */
#include "framework/Systems/PoolingSystem/PoolingSettings.h"

#include <string>

namespace Orvane {

bool PoolingSettings::Read(eng::AssetReader& r, PoolingSettings& s) {
  if (!r.Has("poolsSettings")) return r.Fail("poolsSettings", "is missing");
  const auto& list = r.json().at("poolsSettings");
  if (!list.is_array()) return r.Fail("poolsSettings", "has the wrong type");
  // Clearing first keeps a repeated read from adding to old entries. A failure further on leaves
  // the entries read so far in place.
  s.poolsSettings.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    auto entry = r.Child(list[i], "poolsSettings[" + std::to_string(i) + "]");
    PoolSettings p;
    if (!entry.Field("original", p.originalPath) || !entry.Field("amount", p.amount)) return false;
    // Zero is accepted; only negative amounts are refused.
    if (p.amount < 0) return entry.Fail("amount", "is negative");
    p.original = eng::Resources::LoadTemplate(p.originalPath);
    s.poolsSettings.push_back(std::move(p));
  }
  return true;
}

}  // namespace Orvane
