#include "game/UI/ResultScreens.h"

#include <cmath>

#include "engine/engine.h"
#include "framework/Systems/AdvertisingSystem/AdvertisingManager.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Text/NumberText.h"
#include "game/Game/BlendSlice.h"
#include "game/Game/CylinderRotation/RingsHolder.h"
#include "game/Game/Slice.h"
#include "game/Game/SlicesSpawner.h"
#include "game/Managers/ColorManager.h"
#include "game/Managers/SaveKeys.h"
#include "game/Managers/ScoreManager.h"
#include "game/UI/MainMenu.h"
#include "game/UI/NewMerge.h"

namespace ringmerge {

namespace {
constexpr eng::Vec3 kFlat{0, 1, 0};
const eng::Color kFatal{0.95f, 0.18f, 0.2f, 1};

// The angle of a point around the board's centre, in degrees.
float AngleAround(const eng::Vec3& p, const eng::Vec3& centre) {
  return std::atan2(p.z - centre.z, p.x - centre.x) * 57.29578f;
}

// Marks what lost the run: the slice that could not land turns red and pulses; the landed
// slices in the column it struck (within half a slot of its direction) light up.
void MarkTheLoss(eng::Engine& e) {
  auto* spawner = e.FindObjectOfType<SlicesSpawner>();
  Slice* fatal = spawner ? spawner->CurrentSlice() : nullptr;
  RingsHolder* rings = spawner ? spawner->GetRingsHolder() : nullptr;
  if (!fatal || !rings) return;
  const eng::Vec3 centre = rings->transform().position();
  const float at = AngleAround(fatal->transform().position(), centre);
  const float half = 180.f / 11.f;
  for (const auto& ref : spawner->slices()) {
    Slice* s = ref.get();
    if (!s || s == fatal || !s->isOnPosition || !s->blendSlice) continue;
    float d = std::fabs(AngleAround(s->transform().position(), centre) - at);
    if (d > 180) d = 360 - d;
    if (d > half) continue;
    const eng::Color c = ColorManager::PieceColor(s->Value());
    s->blendSlice->SetColor({c.r + (1 - c.r) * 0.55f, c.g + (1 - c.g) * 0.55f, c.b + (1 - c.b) * 0.55f, c.a}, true);
    // On the lightened slice its number is dark, whatever it was, so it still reads.
    if (eng::TextMesh* label = s->text.get())
      label->color = ColorManager::PackOrDefault(ColorManager::SelectedPack()).backBottom;
  }
  if (fatal->blendSlice) fatal->blendSlice->SetColor(kFatal, true);
  eng::tweens::DoScaleThereAndBack(fatal->transform(), 1.25f, LevelFailed::kBeat / 2, eng::Ease::OutSine,
                                   eng::Ease::InSine);
}
}  // namespace

void LevelFailed::Awake() {
  if (retry) retry->onClick.Add(this, &LevelFailed::RestartLevel);
  if (home) home->onClick.Add(this, &LevelFailed::GoHome);
}

void LevelFailed::ResetAll() {
  if (back) back->color = {0, 0, 0, 0};
  if (lose) lose->transform().SetLocalScale(kFlat);
  if (tryAgain) tryAgain->transform().SetLocalScale(kFlat);
  if (figures) figures->SetLocalScale(kFlat);
  if (retry) retry->transform().SetLocalScale({0, 0, 0});
  if (home) home->transform().SetLocalScale({0, 0, 0});
}

void LevelFailed::Animation() {
  // The figures as they stand at the hit: the score is reset and the best saved right after the
  // failed state is entered.
  const int runScore = ScoreManager::CurrentScore();
  const int stored = Orvane::SaveManager::Load(SaveKeys::BestScore, 0);
  if (score) score->text = std::to_string(runScore);
  if (best) best->text = "BEST " + std::to_string(std::max(stored, runScore));
  if (newBest) newBest->gameObject().SetActive(runScore > stored);
  if (coins) coins->text = "+" + Orvane::GameCurrencyManager::GetDisplayString(RunPayouts::Amount());
  MarkTheLoss(engine());

  // Only the screen waits for the beat.
  if (back) eng::tweens::DoFade(*back, 0.75f, 0.3f).SetDelay(kBeat);
  auto seq = eng::tweens::NewSequence(*this);
  if (lose) seq.Append(eng::tweens::DoScale(lose->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (tryAgain) seq.Insert(0, eng::tweens::DoScale(tryAgain->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (figures) seq.Insert(0, eng::tweens::DoScale(*figures, 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (retry) seq.Append(eng::tweens::DoScale(retry->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (home) seq.Join(eng::tweens::DoScale(home->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  seq.PrependInterval(kBeat);
  // From here on going offline saves the score and the currency only, never the failed board.
  Orvane::OfflineManager::DropEveryGoOfflineHandler();
  ScoreManager::SubscribeOnOffline();
  Orvane::GameCurrencyManager::SubscribeOnOffline();
}

void LevelFailed::RestartLevel() {
  if (!reload_.Begin()) return;  // the scene reload ends it (and this screen)
  ResetAll();
  Orvane::AdvertisingManager::ShowInterstitial("level_failed_popup", [] {
    if (!eng::Engine::HasCurrent()) return;
    MainMenu::StartNextRunOnLoad();
    eng::Engine::Current().LoadScene(0);
  });
}

void LevelFailed::GoHome() {
  if (!reload_.Begin()) return;
  ResetAll();
  engine().LoadScene(0);
  // As the play screen's home button: everything that still saves (the score and the currency)
  // is stored before the reload.
  Orvane::OfflineManager::SaveWithoutLeaving();
}

void LevelComplete::ResetAll() {
  if (win) win->transform().SetLocalScale(kFlat);
  if (score) score->transform().SetLocalScale(kFlat);
  if (nextLevel) nextLevel->transform().SetLocalScale({0, 0, 0});
  if (scoreAmount) scoreAmount->text.clear();
  // ResetAll can run more than once, so the flag keeps the click handler from being added again.
  if (!attached_ && nextLevel) {
    nextLevel->onClick.Add(this, &LevelComplete::NextLevel);
    attached_ = true;
  }
}

// The parts follow one another in steps of 0.2 s: with all of them present the score counts from
// 0.6 to 0.8 s and the button is full size at 1 s.
void LevelComplete::Animation() {
  auto seq = eng::tweens::NewSequence(*this);
  if (backGround) seq.Append(eng::tweens::DoFade(*backGround, 0.75f, 0.2f));
  if (win) seq.Append(eng::tweens::DoScale(win->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (score) seq.Append(eng::tweens::DoScale(score->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (scoreAmount) {
    const float target = static_cast<float>(ScoreManager::CurrentScore());
    eng::Text* label = scoreAmount.get();
    auto counted = std::make_shared<float>(0.f);
    // The getter returns 0, so the count starts from zero whatever the label holds. Fractions are
    // cut off on the way: 150.7 shows as 150.
    seq.Append(eng::tweens::ToFloat(
                   *label, [] { return 0.f; },
                   [label, counted](float v) {
                     *counted = v;
                     label->text = std::to_string(static_cast<long long>(std::trunc(v)));
                   },
                   target, 0.2f)
                   .OnComplete([label, target] {
                     // Replaces the plain count with the formatted final score. The bounce is a
                     // tween of its own, so the button does not wait for it.
                     label->text = Orvane::NumberText::General(target);
                     eng::tweens::DoScaleThereAndBack(label->transform(), 1.1f, 0.2f, eng::Ease::OutCubic,
                                                      eng::Ease::InCubic);
                   }));
  }
  if (nextLevel) seq.Append(eng::tweens::DoScale(nextLevel->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
}

void LevelComplete::NextLevel() {
  // Further presses are ignored once the reload has begun.
  if (reload_.Begin()) engine().LoadScene(0);
}

}  // namespace ringmerge
