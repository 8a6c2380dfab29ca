/*
 * Answers colour queries from the loaded pack list, or from a built-in grey pack while no list is
 * loaded. The selection is read from the save on each query, so a newly saved choice shows at the
 * next repaint.
 */
#include "game/Managers/ColorManager.h"

#include "engine/log.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "game/Managers/SaveKeys.h"

namespace ringmerge {
namespace {
const std::vector<Colors>& Fallback() {
  // Used only when the pack list could not be loaded: one grey pack so play can go on.
  static std::vector<Colors> packs = [] {
    Colors c;
    c.colorsName = "0";
    // Fourteen colours, one for each slot that Colors can index.
    for (int i = 0; i < 14; ++i) c.colors.push_back({0.3f + 0.05f * i, 0.3f + 0.05f * i, 0.35f + 0.04f * i, 1});
    c.backTop = {0.2f, 0.2f, 0.25f, 1};
    c.backBottom = {0.1f, 0.1f, 0.12f, 1};
    return std::vector<Colors>{c};
  }();
  return packs;
}
}  // namespace

void ColorManager::Initialize() {
  // Ownership is saved under a pack's colorsName, so the pack named "0" is owned from the start.
  Orvane::SaveManager::Save("0", true);
  S().list = eng::Resources::Load<ColorList>(Orvane::OrvaneResourcesPaths::ColorList);
}

const std::vector<Colors>& ColorManager::Packs() { return S().list ? S().list->colorArray : Fallback(); }

const Colors& ColorManager::PackOrDefault(int index) {
  const auto& p = Packs();
  // front() needs a non-empty list: ColorList::Read rejects an empty one and the fallback holds
  // one pack.
  if (index < 0 || index >= static_cast<int>(p.size())) return p.front();
  return p[static_cast<size_t>(index)];
}

int ColorManager::SelectedPack() {
  int i = Orvane::SaveManager::Load(SaveKeys::ColorPack, 0);
  return (i < 0 || i >= static_cast<int>(Packs().size())) ? 0 : i;
}

eng::Color ColorManager::PieceColor(int v) { return PackOrDefault(SelectedPack()).PieceColor(v); }

eng::Color ColorManager::LabelColor(int v) { return PackOrDefault(SelectedPack()).LabelColor(v); }

}  // namespace ringmerge
