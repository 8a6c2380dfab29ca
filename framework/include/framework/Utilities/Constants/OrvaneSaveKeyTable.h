// The table of every key the system persists: its value type and, for numbers, the range a
// stored value must lie in. The store's file is outside input (an older build, a hand edit, a
// damaged disk), so the loads of the table's keys are checked against it (SaveManager::Load)
// and the store tools refuse a value of another type for them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/kvstore.h"

namespace Orvane {

struct SaveKeyRule {
  enum class Match { Exact, Prefix, PackName };
  std::string_view key;  // the key; for Prefix the prefix; for PackName a description
  eng::KvType type;
  Match match = Match::Exact;
  // Numbers only: the range of a stored value, both ends included. Floats and doubles must also
  // be finite.
  double min = 0;
  double max = 0;
  bool ranged = false;
};

class SaveKeyTable {
 public:
  static const std::vector<SaveKeyRule>& Rules();
  // The rule of key: exact keys first, then prefixes, then the colour-pack names given (the
  // packs' ownership flags; their names come from the pack list asset). nullptr: a key of no one,
  // free to hold any type.
  static const SaveKeyRule* Find(std::string_view key, const std::vector<std::string>& packNames = {});

  // What a stored number becomes on load under rule: nullopt when it may stay as it is, else the
  // value to use instead with *why telling what was wrong. A value that is not finite becomes
  // def (the caller's default); a finite value out of range is clamped into it.
  static std::optional<double> Check(const SaveKeyRule& rule, double stored, double def, std::string* why);
};

}  // namespace Orvane
