#include "game/UI/ResultScreens.h"

#include <cmath>

#include "engine/engine.h"
#include "framework/Systems/AdvertisingSystem/AdvertisingManager.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Utilities/Text/NumberText.h"
#include "game/Managers/ScoreManager.h"

namespace ringmerge {

namespace {
constexpr eng::Vec3 kFlat{0, 1, 0};
}  // namespace

void LevelFailed::Awake() {
  if (retry) retry->onClick.Add(this, &LevelFailed::RestartLevel);
}

void LevelFailed::ResetAll() {
  if (back) back->color = {0, 0, 0, 0};
  if (lose) lose->transform().SetLocalScale(kFlat);
  if (tryAgain) tryAgain->transform().SetLocalScale(kFlat);
  if (retry) retry->transform().SetLocalScale({0, 0, 0});
}

void LevelFailed::Animation() {
  if (back) eng::tweens::DoFade(*back, 0.75f, 0.3f);
  auto seq = eng::tweens::NewSequence(*this);
  if (lose) seq.Append(eng::tweens::DoScale(lose->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (tryAgain) seq.Insert(0, eng::tweens::DoScale(tryAgain->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (retry) seq.Append(eng::tweens::DoScale(retry->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  // From here on going offline saves the score and the currency only, never the failed board.
  Orvane::OfflineManager::DropEveryGoOfflineHandler();
  ScoreManager::SubscribeOnOffline();
  Orvane::GameCurrencyManager::SubscribeOnOffline();
}

void LevelFailed::RestartLevel() {
  if (!reload_.Begin()) return;  // the scene reload ends it (and this screen)
  ResetAll();
  Orvane::AdvertisingManager::ShowInterstitial("level_failed_popup", [] {
    if (eng::Engine::HasCurrent()) eng::Engine::Current().LoadScene(0);
  });
}

void LevelComplete::ResetAll() {
  if (win) win->transform().SetLocalScale(kFlat);
  if (score) score->transform().SetLocalScale(kFlat);
  if (nextLevel) nextLevel->transform().SetLocalScale({0, 0, 0});
  if (scoreAmount) scoreAmount->text.clear();
  if (!attached_ && nextLevel) {
    nextLevel->onClick.Add(this, &LevelComplete::NextLevel);
    attached_ = true;
  }
}

void LevelComplete::Animation() {
  auto seq = eng::tweens::NewSequence(*this);
  if (backGround) seq.Append(eng::tweens::DoFade(*backGround, 0.75f, 0.2f));
  if (win) seq.Append(eng::tweens::DoScale(win->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (score) seq.Append(eng::tweens::DoScale(score->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
  if (scoreAmount) {
    const float target = static_cast<float>(ScoreManager::CurrentScore());
    eng::Text* label = scoreAmount.get();
    auto counted = std::make_shared<float>(0.f);
    seq.Append(eng::tweens::ToFloat(
                   *label, [] { return 0.f; },
                   [label, counted](float v) {
                     *counted = v;
                     label->text = std::to_string(static_cast<long long>(std::trunc(v)));
                   },
                   target, 0.2f)
                   .OnComplete([label, target] {
                     label->text = Orvane::NumberText::General(target);
                     eng::tweens::DoScaleThereAndBack(label->transform(), 1.1f, 0.2f, eng::Ease::OutCubic,
                                                      eng::Ease::InCubic);
                   }));
  }
  if (nextLevel) seq.Append(eng::tweens::DoScale(nextLevel->transform(), 1.f, 0.2f).SetEase(eng::Ease::OutBack));
}

void LevelComplete::NextLevel() {
  if (reload_.Begin()) engine().LoadScene(0);
}

}  // namespace ringmerge
