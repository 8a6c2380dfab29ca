#include "framework/Systems/PoolingSystem/PoolingSettings.h"

#include <string>

namespace Orvane {

bool PoolingSettings::Read(eng::AssetReader& r, PoolingSettings& s) {
  if (!r.Has("poolsSettings")) return r.Fail("poolsSettings", "is missing");
  const auto& list = r.json().at("poolsSettings");
  if (!list.is_array()) return r.Fail("poolsSettings", "has the wrong type");
  s.poolsSettings.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    auto entry = r.Child(list[i], "poolsSettings[" + std::to_string(i) + "]");
    PoolSettings p;
    // Every pooled copy is made at launch: a pool is kept to a size a launch can afford.
    if (!entry.Field("original", p.originalPath) || !entry.Field("amount", p.amount, 0, 10000)) return false;
    p.original = eng::Resources::LoadTemplate(p.originalPath);
    s.poolsSettings.push_back(std::move(p));
  }
  return true;
}

}  // namespace Orvane
