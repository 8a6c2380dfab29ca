// The colour packs, loaded once at launch from the "ColorList" asset.
#pragma once
#include <memory>
#include <vector>

#include "framework/OrvaneContext.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"
#include "game/Packs/Colors.h"

namespace ringmerge {

class ColorManager {
 public:
  static void Initialize();
  static inline const Orvane::InvokeOnAppLaunch Launch{};

  // The packs in shop order; a pack's position is its index under "ColorPack".
  static const std::vector<Colors>& Packs();
  // The pack at index, or pack 0 when the index is outside the list (a shortened list).
  static const Colors& PackOrDefault(int index);
  // The colour of value exponent v in the selected pack.
  static eng::Color PieceColor(int v);
  static eng::Color LabelColor(int v);  // the colour of the number drawn on it
  static int SelectedPack();            // "ColorPack", clamped to the list

 private:
  struct State {
    std::shared_ptr<ColorList> list;
  };
  static State& S() { return Orvane::OrvaneContext::StateOf<State>(); }
};

}  // namespace ringmerge
