/*
 * Shows the popup for a newly reached piece value, pays out its reward and hands play back.
 * ResetAll folds the parts away, Animation unfolds them and settles the payout, and a press on the
 * button runs Next, AfterNextShrunk and OtherAnimation, which ends by setting the Game state. Two
 * flags guard the button: takesPresses_ opens it once the unfolding is done, and closing_ lets a
 * single press through per showing. RunPayouts keeps the run's sum of payouts in memory, loaded
 * from the save on first use and written back by Save.
 */
#include "game/UI/NewMerge.h"

#include <cmath>

#include "engine/log.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/AdvertisingSystem/AdvertisingManager.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Text/NumberText.h"
#include "game/Managers/ColorManager.h"
#include "game/Managers/SaveKeys.h"
#include "game/UI/CurrencyAnimation.h"

namespace ringmerge {

using Orvane::GameCurrencyManager;
using Orvane::GameState;
using Orvane::GameStateManager;

namespace {
// No width at full height, so parts scaled from or to this unfold and fold sideways.
constexpr eng::Vec3 kFlat{0, 1, 0};

// Tweens the alpha alone and leaves the colour as it is. The pointer must not be null: it is
// dereferenced at once.
eng::Tween BgAlpha(eng::MeshRenderer* bg, float alpha, float duration) {
  return eng::tweens::ToFloat(
      *bg, [bg] { return bg->material().color.a; }, [bg](float a) { bg->material().color.a = a; }, alpha, duration);
}
}  // namespace

void NewMerge::Awake() {
  if (next) next->onClick.Add(this, &NewMerge::Next);
}

void NewMerge::ResetAll() {
  closing_.End();  // a popup shown again starts with its button free
  takesPresses_ = false;
  // An opening sequence still running would go on scaling the parts flattened below.
  opening_.Kill(false);
  if (valueSlice) {
    valueSlice->transform().SetLocalScale(kFlat);
    valueSlice->color = ColorManager::PieceColor(value);
  }
  for (eng::Component* c :
       {static_cast<eng::Component*>(NewMatch.get()), static_cast<eng::Component*>(NewMatchAmount.get()),
        static_cast<eng::Component*>(amount.get())})
    if (c) c->transform().SetLocalScale(kFlat);
  if (popUp) popUp->SetLocalScale(kFlat);
  if (next) next->transform().SetLocalScale({0, 0, 0});
  if (bg) bg->material().color = {0, 0, 0, 0};
  if (NewMatchAmount) {
    // The value is an exponent: 5 is shown as 32.
    NewMatchAmount->text = Orvane::NumberText::General(static_cast<float>(std::pow(2.0, value)));
    NewMatchAmount->color = ColorManager::LabelColor(value);  // readable on its slice, as on the board
  }
}

// Expects the parts flattened by ResetAll. With all of them present, the background, title and
// panel start at 0 s, the number and its slice at 0.3 s, the amount at 0.55 s and the button at
// 0.8 s.
void NewMerge::Animation() {
  auto seq = eng::tweens::NewSequence(*this);
  if (bg) seq.Append(BgAlpha(bg.get(), 0.75f, 0.3f));
  if (NewMatch) seq.Insert(0, eng::tweens::DoScale(NewMatch->transform(), 1.f, 0.25f).SetEase(eng::Ease::OutBack));
  if (popUp) seq.Insert(0, eng::tweens::DoScale(*popUp, 1.f, 0.25f).SetEase(eng::Ease::OutBack));
  if (NewMatchAmount)
    seq.Append(eng::tweens::DoScale(NewMatchAmount->transform(), 1.f, 0.25f).SetEase(eng::Ease::OutBack));
  if (valueSlice) seq.Join(eng::tweens::DoScale(valueSlice->transform(), 1.f, 0.25f).SetEase(eng::Ease::OutBack));
  if (amount) seq.Append(eng::tweens::DoScale(amount->transform(), 1.f, 0.25f).SetEase(eng::Ease::OutBack));
  // The payout, at once while the sequence is built.
  const float pending = CurrencyAnimation::lastShownValue;
  // The payout is the gap between the shown value and the real balance: 125 shown against 100 held
  // pays 25. It must be worked out before SetCurrencyAmount below closes that gap.
  const float paid = pending - GameCurrencyManager::CurrencyAmount();
  if (amount) amount->text = GameCurrencyManager::GetDisplayString(paid);
  if (paid > 0) RunPayouts::Add(paid);  // the run's sum, shown when it is lost
  eng::Log::Info("update value");
  GameCurrencyManager::SetCurrencyAmount(pending);
  if (next) seq.Append(eng::tweens::DoScale(next->transform(), 1.f, 0.25f).SetEase(eng::Ease::OutBack));
  seq.AppendInterval(kPressDelay);
  eng::Ref<NewMerge> self = this;
  seq.OnComplete([self] {
    if (self) self->takesPresses_ = true;
  });
  opening_ = seq;
}

void NewMerge::Next() {
  // The order matters: a press made too early fails the first test and does not use up the
  // closing_ guard.
  if (!takesPresses_ || !closing_.Begin()) return;
  if (next) {
    eng::Ref<NewMerge> self = this;
    eng::tweens::DoScale(next->transform(), 0.f, 0.25f).SetEase(eng::Ease::OutCubic).OnComplete([self] {
      if (self) self->AfterNextShrunk();
    });
  }
  GameCurrencyManager::ResetSessionCurrencyAmount();
}

void NewMerge::AfterNextShrunk() {
  // Values up to 8 (256) close straight away; from 9 (512) an interstitial comes first and the
  // closing waits for its callback.
  if (value < 9) {
    OtherAnimation();
    return;
  }
  eng::Ref<NewMerge> self = this;
  Orvane::AdvertisingManager::ShowInterstitial("new_merge_popup", [self] {
    if (self) {
      self->OtherAnimation();
    } else {
      GameStateManager::SetCurrentState(GameState::Game);  // the popup is gone: play goes on
    }
  });
}

// The number, slice and amount fold together, then the title, the panel and the background follow
// one after another, about 1.05 s in all.
void NewMerge::OtherAnimation() {
  auto seq = eng::tweens::NewSequence(*this);
  if (NewMatchAmount)
    seq.Insert(0, eng::tweens::DoScale(NewMatchAmount->transform(), kFlat, 0.25f).SetEase(eng::Ease::InBack));
  if (valueSlice) seq.Insert(0, eng::tweens::DoScale(valueSlice->transform(), kFlat, 0.25f).SetEase(eng::Ease::InBack));
  if (amount) seq.Insert(0, eng::tweens::DoScale(amount->transform(), kFlat, 0.25f).SetEase(eng::Ease::InBack));
  if (NewMatch) seq.Append(eng::tweens::DoScale(NewMatch->transform(), kFlat, 0.25f).SetEase(eng::Ease::InBack));
  if (popUp) seq.Append(eng::tweens::DoScale(*popUp, kFlat, 0.25f).SetEase(eng::Ease::InBack));
  if (bg) seq.Append(BgAlpha(bg.get(), 0.f, 0.3f));
  eng::Ref<NewMerge> self = this;
  seq.OnComplete([self] {
    if (self) self->closing_.End();
    // Outside the check on self, so the return to play does not depend on the popup still
    // existing.
    GameStateManager::SetCurrentState(GameState::Game);
  });
}

// All access goes through here, so the stored sum is loaded before it is changed: 40 saved and 25
// added gives 65, not 25.
RunPayouts::State& RunPayouts::S() {
  State& s = Orvane::OrvaneContext::StateOf<State>();
  if (!s.loaded) {
    s.loaded = true;
    s.amount = Orvane::SaveManager::Load(SaveKeys::RunCoins, 0.f);
  }
  return s;
}

float RunPayouts::Amount() { return S().amount; }
void RunPayouts::Add(float paid) { S().amount += paid; }
// Clears the sum in memory only; the stored one stays until the next Save.
void RunPayouts::Reset() { S().amount = 0; }
void RunPayouts::Save() { Orvane::SaveManager::Save(SaveKeys::RunCoins, S().amount); }

void RunPayoutSaver::Awake() {
  connections_ += Orvane::OfflineManager::OnGoToOffline.Add(this, &RunPayoutSaver::Store);
}

void NewMergeConfetti::Awake() {
  // A particle system already assigned is kept; otherwise the one on this object is used.
  if (!ps) ps = GetComponent<eng::ParticleSystem>();
  connections_ += GameStateManager::OnGameStateChange.Add(this, &NewMergeConfetti::GameStateChangeHandle);
}

void NewMergeConfetti::GameStateChangeHandle(GameState state) {
  if (state == GameState::NewMatch && ps) ps->Play(true);
}

}  // namespace ringmerge
