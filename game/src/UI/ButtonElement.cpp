#include "game/UI/ButtonElement.h"

#include "engine/engine.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "game/AnalyticsEvents/SkinUnlockEvent.h"
#include "game/Managers/ColorManager.h"
#include "game/Managers/SaveKeys.h"

namespace ringmerge {

namespace {
constexpr int kSwatchValues = 5;  // one stripe each: 2, 4, 8, 16, 32
}  // namespace

using Orvane::GameCurrencyManager;
using Orvane::SaveManager;

void ButtonElement::Awake() {
  connections_ += GameCurrencyManager::OnGameCurrencyChange.Add(this, &ButtonElement::UpdateBlock);
  if (auto* b = GetComponent<eng::Button>()) b->onClick.Add(this, &ButtonElement::OnClick);
}

void ButtonElement::OnDestroy() {
  if (auto* b = GetComponent<eng::Button>()) b->onClick.Clear();
}

// A placeholder returns early, so its identifier is not set here, and OnClick ignores a button
// without one.
void ButtonElement::Initialize(const ButtonSettings& s, const std::string& id) {
  if (s.IsLocked) {
    if (locked) locked->gameObject().SetActive(true);
    if (price) price->SetActive(false);  // a placeholder has no price to show
    return;
  }
  buttonSettings = s;
  if (name) name->text = s.DisplayName.empty() ? s.Name : s.DisplayName;
  if (skin) skin->sprite = s.Skin;
  if (purchased) purchased->sprite = s.SkinPurchased;
  if (index) index->text = std::to_string(s.Index);
  identifier = id;
  // Ownership is stored under the pack's own name, the key OnClick writes; with nothing stored the
  // pack is not owned.
  const bool owned = SaveManager::Load(s.Name, false);
  if (IsSelected()) {
    if (selected) selected->gameObject().SetActive(true);
    if (purchased) eng::tweens::DoScale(purchased->transform(), 1.1f, 0.1f);
  }
  if (owned) {
    // Makes later clicks on an owned pack free and must come before the balance test below: at a
    // balance of 0, 0 < 0 is false, so the block text is not shown.
    buttonSettings.Price = 0;
    if (purchased) purchased->gameObject().SetActive(true);
    if (price) price->SetActive(false);
  }
  if (GameCurrencyManager::CurrencyAmount() < static_cast<float>(buttonSettings.Price) && blockText)
    blockText->color = {1, 1, 1, 1};
  if (priceText) priceText->text = std::to_string(s.Price);
}

void ButtonElement::UpdateBlock(float, float) {
  if (!blockText) return;
  blockFade_.Kill(false);  // the newest balance decides
  if (GameCurrencyManager::CurrencyAmount() < static_cast<float>(buttonSettings.Price))
    blockFade_ = eng::tweens::DoFade(*blockText, 1.f, 0.5f).SetEase(eng::Ease::OutQuart);
  else blockFade_ = eng::tweens::DoFade(*blockText, 0.f, 0.2f).SetEase(eng::Ease::InQuart);
}

void ButtonElement::ClearBlock() {
  blockFade_.Kill(false);
  if (blockText) blockText->color.a = 0;
}

// With no choice stored the load gives 0, so the pack with index 0 counts as selected.
bool ButtonElement::IsSelected() const { return SaveManager::Load(SaveKeys::ColorPack, 0) == buttonSettings.Index; }

void ButtonElement::OnClick() {
  if (identifier.empty() || unfold_.Busy()) return;
  const int cost = buttonSettings.Price;
  if (GameCurrencyManager::CurrencyAmount() < static_cast<float>(cost)) return;
  const bool wasSelected = IsSelected();
  // The choice, the ownership and the balance are one transaction: all of them are stored or,
  // when the store refuses, none (and the click does nothing).
  // A paid purchase is reported inside that transaction (not at the end of the fold): the event
  // is held in the store's outbox with the purchase and sent once it commits, so a leave or a
  // kill never keeps the pack without its report, nor the report without the pack.
  const bool stored = GameCurrencyManager::Spend(static_cast<float>(cost), [&] {
    SaveManager::Save(identifier, buttonSettings.Index);
    SaveManager::Save(buttonSettings.Name, true);
    if (cost > 0) OnUnlockSkin();
  });
  if (!stored) return;
  // Owned from this moment: the price is paid once, whatever the fold below is doing. The
  // balance's notice came while the price still stood; the cover it started goes again.
  buttonSettings.Price = 0;
  ClearBlock();
  ButtonsHolder::Deselect.Raise();
  RaiseClickAction();
  if (wasSelected || cost == 0) {
    Select();
    return;
  }
  unfold_.Begin();
  eng::Ref<ButtonElement> self = this;
  eng::tweens::DoScale(transform(), eng::Vec3{0, 1, 0}, 0.2f).SetEase(eng::Ease::InSine).OnComplete([self] {
    if (!self) return;
    if (self->ps) self->ps->Play(true);
    eng::tweens::DoScale(self->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutSine).OnComplete([self] {
      if (self) self->unfold_.End();
    });
    // Another pack chosen during the fold keeps the selection: this one only shows as owned.
    if (self->IsSelected()) self->Select();
    else self->ShowOwned();
  });
}

void ButtonElement::ShowOwned() {
  if (purchased) purchased->gameObject().SetActive(true);
  if (price) price->SetActive(false);
  buttonSettings.Price = 0;
  ClearBlock();
  if (priceText) priceText->text = "0";
}

void ButtonElement::Select() {
  ShowOwned();
  if (selected) selected->gameObject().SetActive(true);
  if (purchased) eng::tweens::DoScale(purchased->transform(), 1.1f, 0.1f);
}

void ButtonElement::SetMeDeselected() {
  if (selected) selected->gameObject().SetActive(false);
  if (purchased) eng::tweens::DoScale(purchased->transform(), 1.f, 0.1f);
}

void ButtonElement::OnUnlockSkin() {
  SkinUnlockEvent ev;
  ev.SkinType = "color_theme";
  ev.SkinName = buttonSettings.Name;
  ev.UnlockType = "shop";
  Orvane::AnalyticsManager::SendEvent(ev);
}

void ButtonsHolder::Awake() {
  connections_ += Deselect.Add(this, &ButtonsHolder::SetAllDeselect);
  buttonElements.clear();
  const int packs = static_cast<int>(ColorManager::Packs().size());
  for (int i = 0; i < packs + 10; ++i) CreateButton(i);
}

void ButtonsHolder::CreateButton(int i) {
  if (!buttonElementTemplate) return;
  eng::Object* obj = engine().Instantiate(*buttonElementTemplate, &gameObject());
  obj->SetName("Pack " + std::to_string(i));
  auto* element = obj->GetComponent<ButtonElement>();
  if (!element) return;
  buttonElements.push_back(element);
  ButtonSettings s;
  const auto& packs = ColorManager::Packs();
  if (i < static_cast<int>(packs.size())) {
    const Colors& p = packs[static_cast<size_t>(i)];
    s = {i, p.price, p.colorsName, p.sprite, p.purchased, false, p.DisplayName()};
    // The button's pictures: a swatch of the colours the board gives the first values, the
    // owned one ticked.
    auto& ui = engine().Service<eng::UiSystem>();
    const std::vector<eng::Color> swatch = p.FirstValues(kSwatchValues);
    if (!p.sprite.empty()) ui.DefineSprite(p.sprite, {swatch, false});
    if (!p.purchased.empty()) ui.DefineSprite(p.purchased, {swatch, true});
  } else {
    s.IsLocked = true;
  }
  element->Initialize(s, "ColorPack");
}

void ButtonsHolder::SetAllDeselect() {
  for (auto& e : buttonElements)
    if (e) e->SetMeDeselected();
}

void Shop::Awake() {
  if (back)
    back->onClick.AddTagged(this, nullptr, [] { Orvane::GameStateManager::SetCurrentState(Orvane::GameState::Menu); });
}

}  // namespace ringmerge
