#include "framework/Utilities/Constants/OrvaneSaveKeyTable.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include <cstdio>
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"

namespace Orvane {
namespace {

using eng::KvType;
using M = SaveKeyRule::Match;
constexpr double kIntMin = INT_MIN, kIntMax = INT_MAX;
constexpr double kFloatMax = FLT_MAX;
constexpr double kDoubleMax = std::numeric_limits<double>::max();

// Numbers as the store tools print them: ints whole, floats and doubles with the digits that
// read back.
std::string Text(double v, KvType t) {
  char buf[64];
  if (t == KvType::Int) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, t == KvType::Float ? "%.9g" : "%.17g", v);
  return buf;
}

SaveKeyRule Free(std::string_view key, KvType t, M m = M::Exact) { return {key, t, m}; }
SaveKeyRule Ranged(std::string_view key, KvType t, double lo, double hi) { return {key, t, M::Exact, lo, hi, true}; }

}  // namespace

const std::vector<SaveKeyRule>& SaveKeyTable::Rules() {
  // The game's keys are spelled here as well as in game/Managers/SaveKeys.h: the framework
  // cannot see the game's constants.
  static const std::vector<SaveKeyRule> rules = {
      Ranged(OrvaneSaveKeys::Score, KvType::Int, 0, kIntMax),
      Ranged(OrvaneSaveKeys::Highscore, KvType::Int, 0, kIntMax),
      Free(OrvaneSaveKeys::IsMuted, KvType::Bool),
      Free(OrvaneSaveKeys::IsVibrationOn, KvType::Bool),
      Ranged(OrvaneSaveKeys::CurrencyAmount, KvType::Float, 0, kFloatMax),
      // The ladder's length bounds the rank index where the ladder is known (RankingManager).
      Free(OrvaneSaveKeys::CurrentRankIndex, KvType::Int),
      Free(OrvaneSaveKeys::CurrentRankPoints, KvType::Int),
      {OrvaneSaveKeys::UpgradePrefix, KvType::Int, M::Prefix, 0, kIntMax, true},  // an upgrade's level
      Free(OrvaneSaveKeys::UpgradeLockedStatePrefix, KvType::Bool, M::Prefix),
      Ranged(OrvaneSaveKeys::LastTimeOnline, KvType::Double, 0, kDoubleMax),
      Free("OV_IFL", KvType::Bool),
      Ranged("Level", KvType::Int, kIntMin, kIntMax),  // 0 and negative levels are stored by the console
      Free("ColorPack", KvType::Int),                  // an index outside the pack list selects the first pack
      Ranged("BestScore", KvType::Int, 0, kIntMax),
      Free("NewGame", KvType::Bool),
      Ranged("CylinderValue", KvType::Int, 1, 30),  // as a slice's value
      Ranged("Score", KvType::Int, 0, kIntMax),
      Free("Slice", KvType::IntArray),  // its length and values are checked by the slot saver
      Ranged("LastMergeTime", KvType::Float, 0, kFloatMax),
      Ranged("GamePlayTime", KvType::Float, 0, kFloatMax),
      Ranged("RunCoins", KvType::Float, 0, kFloatMax),
      Ranged("WaitingSlice", KvType::Int, 0, 6),  // 0: none kept; else as a newly drawn slice
      Free("HintShown", KvType::Bool),
      Free("0", KvType::Bool),
      Free("a colour pack's name", KvType::Bool, M::PackName),
      // The player's lifetime statistics (StatsManager): counts, the highest value's exponent (as a
      // slice's value), and the play time in seconds up to the ceiling the panel shows.
      Ranged("StatsRunsStarted", KvType::Int, 0, kIntMax),
      Ranged("StatsRunsLost", KvType::Int, 0, kIntMax),
      Ranged("StatsHighestValue", KvType::Int, 0, 30),
      Ranged("StatsMerges", KvType::Int, 0, kIntMax),
      Ranged("StatsTimePlayed", KvType::Double, 0, 1e15),
  };
  return rules;
}

const SaveKeyRule* SaveKeyTable::Find(std::string_view key, const std::vector<std::string>& packNames) {
  const auto& rules = Rules();
  for (const auto& r : rules)
    if (r.match == M::Exact && r.key == key) return &r;
  for (const auto& r : rules)
    if (r.match == M::Prefix && key.size() > r.key.size() && key.substr(0, r.key.size()) == r.key) return &r;
  if (std::find(packNames.begin(), packNames.end(), key) != packNames.end())
    for (const auto& r : rules)
      if (r.match == M::PackName) return &r;
  return nullptr;
}

std::optional<double> SaveKeyTable::Check(const SaveKeyRule& rule, double stored, double def, std::string* why) {
  const bool real = rule.type == KvType::Float || rule.type == KvType::Double;
  if (real && !std::isfinite(stored)) {
    if (why) *why = Text(stored, rule.type) + ", not a finite number";
    return def;
  }
  if (!rule.ranged || (stored >= rule.min && stored <= rule.max)) return std::nullopt;
  if (why)
    *why = Text(stored, rule.type) + ", outside " + Text(rule.min, rule.type) + " to " + Text(rule.max, rule.type);
  return std::clamp(stored, rule.min, rule.max);
}

}  // namespace Orvane
