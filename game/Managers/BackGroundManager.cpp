/*
 * Applies the selected colour pack's back texture to the mesh renderer on Awake and again after
 * each ButtonElement click notice, until OnDestroy unsubscribes.
 */
#include "game/Managers/BackGroundManager.h"

#include "game/Managers/ColorManager.h"
#include "game/UI/ButtonElement.h"

namespace ringmerge {

void BackGroundManager::Awake() {
  UpdateBackGround();
  ButtonElement::OnClickAction.Add(this, &BackGroundManager::UpdateBackGround);
}

void BackGroundManager::OnDestroy() { ButtonElement::OnClickAction.Remove(this, &BackGroundManager::UpdateBackGround); }

void BackGroundManager::UpdateBackGround() {
  // Without a renderer the update does nothing.
  if (!meshRenderer) return;
  meshRenderer->material().texture = ColorManager::PackOrDefault(ColorManager::SelectedPack()).back;
}

}  // namespace ringmerge
