/*
 * Paints the background from the selected colour pack, at Awake and again whenever
 * ButtonElement::OnClickAction fires.
 */
#include "game/Managers/BackGroundManager.h"

#include "game/Managers/ColorManager.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

void BackGroundManager::Awake() {
  UpdateBackGround();
  connections_ += notices::ButtonElement::OnClickAction.Add(this, &BackGroundManager::UpdateBackGround);
}

void BackGroundManager::UpdateBackGround() {
  const Colors& pack = ColorManager::PackOrDefault(ColorManager::SelectedPack());
  // Gradient and mesh are independent: with either one unset, the other still takes its part of
  // the pack.
  if (gradient) {
    gradient->top = pack.backTop;
    gradient->bottom = pack.backBottom;
  }
  if (!meshRenderer) return;
  meshRenderer->material().texture = pack.back;
}

}  // namespace ringmerge
