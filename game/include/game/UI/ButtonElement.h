// The colour-pack shop: one button per pack followed by ten locked placeholders. Choosing an
// owned pack selects it; choosing an affordable one buys it, then selects it.
#pragma once
#include <string>
#include <vector>

#include "engine/prefab.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "framework/OrvaneContext.h"
#include "framework/UI/TransitionGate.h"
#include "framework/UI/UIScreen.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

// One button's data (copied into the element).
struct ButtonSettings {
  int Index = 0;
  int Price = 0;  // set to 0 once the pack is owned
  std::string Name;
  std::string Skin;
  std::string SkinPurchased;
  bool IsLocked = false;    // a placeholder without a pack
  std::string DisplayName;  // shown on the button; empty: Name
};

// Raises OnClickAction whenever the player chooses or buys a colour pack.
class ButtonElement : public eng::Component, public notices::ButtonElement {
 public:
  eng::Ref<eng::Text> name;
  eng::Ref<eng::Text> index;
  eng::Ref<eng::Text> priceText;
  eng::Ref<eng::Object> price;  // the price badge
  eng::Ref<eng::Image> skin;
  eng::Ref<eng::Image> selected;
  eng::Ref<eng::Image> purchased;
  eng::Ref<eng::Image> blockText;  // covers a pack the player cannot afford
  eng::Ref<eng::Image> locked;     // covers a placeholder
  eng::Ref<eng::ParticleSystem> ps;

  ButtonSettings buttonSettings;
  std::string identifier;  // "ColorPack"; empty for placeholders

  void Awake() override;
  void OnDestroy() override;
  void Initialize(const ButtonSettings& settings, const std::string& identifier);
  void UpdateBlock(float amount, float deltaamount);
  void OnClick();
  bool IsSelected() const;
  void Select();
  void ShowOwned();  // the owned picture, no price
  void SetMeDeselected();
  void OnUnlockSkin();

 private:
  Orvane::TransitionGate unfold_;       // a purchase's fold and unfold
  eng::Tween blockFade_;                // the cover's running fade
  void ClearBlock();                    // owned: the cover goes at once
  eng::ScopedConnections connections_;  // disconnected with this component
};

class ButtonsHolder : public eng::Component {
 public:
  static inline Orvane::ContextNotice<> Deselect;  // every holder clears its selection markers

  const eng::Prefab* buttonElementTemplate = nullptr;
  std::vector<eng::Ref<ButtonElement>> buttonElements;

  void Awake() override;
  void CreateButton(int i);
  void SetAllDeselect();

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

// The shop's own screen: a back button that returns to the menu.
class Shop : public Orvane::UIScreen {
 public:
  eng::Ref<eng::Button> back;
  void Awake() override;

 protected:
  void ResetAll() override {}
  void Animation() override {}
};

// An empty screen for states that show nothing of their own.
class NoneState : public Orvane::UIScreen {
 protected:
  void ResetAll() override {}
  void Animation() override {}
};

}  // namespace ringmerge
