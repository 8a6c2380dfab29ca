// One rank of the ladder (an asset with kTypeName "RankSettings" in "Ranking System"; the
// ladder is the folder in file-name order, expected ascending by targetPoints).
#pragma once
#include <cstdint>
#include <string>

#include "engine/resources.h"

namespace Orvane {

struct RankSettings {
  static constexpr const char* kTypeName = "RankSettings";

  std::string rankName;    // "Rank name"
  std::string rankSprite;  // "Rank sprite used to display current rank" (an image path)
  int targetPoints = 0;    // rank points at which this rank is completed

  const std::string& RankName() const { return rankName; }
  int TargetPoints() const { return targetPoints; }

  static bool Read(eng::AssetReader& r, RankSettings& s) {
    return r.Field("rankName", s.rankName) && r.Optional("rankSprite", s.rankSprite) &&
           r.Field("targetPoints", s.targetPoints, 0, INT32_MAX);
  }
};

}  // namespace Orvane
