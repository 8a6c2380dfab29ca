/*
 * Runs the play screen's controls: score and level labels, a settings drawer whose buttons slide
 * in and out, sound and vibration toggles and a one-time hint. The labels subscribe to manager
 * events and are also filled once in Awake, since an event reports only later changes. The toggles
 * change the manager's state, and their icons scale to 1 when the feature is off and to 0 when it
 * is on. Going home reloads scene 0 and saves the run as the old scene unloads.
 */
#include "game/UI/HUD.h"

#include "engine/engine.h"
#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Systems/VibrationSystem/VibrationManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/SaveKeys.h"
#include "game/Managers/ScoreManager.h"
#include "game/Managers/StatsManager.h"

namespace ringmerge {

void HUD::Awake() {
  connections_ += ScoreManager::OnScoreChange.Add(this, &HUD::UpdateScore);
  UpdateScore();
  if (settings) settings->onClick.Add(this, &HUD::Open);
  if (home) home->onClick.Add(this, &HUD::Home);
}

void HUD::OnDestroy() { eng::tweens::KillAll(false); }

void HUD::UpdateScore() {
  if (score) score->text = std::to_string(ScoreManager::CurrentScore());
}

void HUD::Home() {
  // A second press finds the guard taken and returns, so the save is subscribed once and the scene
  // is loaded once.
  if (!reload_.Begin()) return;
  // The run is saved as the scene unloads, not now: the frame still played before the reload
  // may complete a merge (its score, a new-merge payout), which must be stored with the board
  // it made, or the resumed run would make it and be paid for it again.
  connections_ += engine().onSceneUnloaded.Add(this, &HUD::SaveBeforeReload);
  engine().LoadScene(0);
}

void HUD::SaveBeforeReload() { Orvane::OfflineManager::SaveWithoutLeaving(); }

void HUD::Open() {
  // Stops slides still under way, so a quick second press does not leave two tweens pulling on the
  // same button.
  tween1.Kill(false);
  tween2.Kill(false);
  tween4.Kill(false);
  const float end = isOpen ? 0.f : -115.f;
  const eng::Ease ease = isOpen ? eng::Ease::InBack : eng::Ease::OutBack;
  // Opening moves vibro and sound at once and home 0.2 s later; closing sends home back first and
  // the other two after 0.3 s.
  const float vibroDelay = isOpen ? 0.3f : 0.f;
  const float homeDelay = isOpen ? 0.f : 0.2f;
  if (vibro) tween1 = eng::tweens::DoAnchorPosY(*vibro, end, 0.25f).SetEase(ease).SetDelay(vibroDelay);
  if (sound) tween4 = eng::tweens::DoAnchorPosY(*sound, end, 0.25f).SetEase(ease).SetDelay(vibroDelay);
  if (home)
    if (auto* rt = home->GetComponent<eng::RectTransform>())
      tween2 = eng::tweens::DoAnchorPosY(*rt, end, 0.25f).SetEase(ease).SetDelay(homeDelay);
  if (settingsUp)
    tween3 =
        eng::tweens::DoScaleThereAndBack(settingsUp->transform(), 1.1f, 0.1f, eng::Ease::OutBack, eng::Ease::InBack);
  isOpen = !isOpen;
}

void Level::Awake() {
  connections_ += LevelManager::OnLevelChange.Add(this, &Level::OnUpdateLevel);
  OnUpdateLevel();
}

void Level::OnUpdateLevel() {
  if (level) level->text = "Level " + std::to_string(LevelManager::CurrentLevel());
}

void SoundButton::Awake() {
  if (auto* b = GetComponent<eng::Button>()) b->onClick.Add(this, &SoundButton::Toggle);
  connections_ += Orvane::AudioManager::OnAudioStateChange.Add(this, &SoundButton::Changed);
}

// Changes only the audio state; the icon is left to the Changed subscription made in Awake.
void SoundButton::Toggle() {
  if (Orvane::AudioManager::IsMuted()) Orvane::AudioManager::UnMute();
  else Orvane::AudioManager::Mute();
}

void SoundButton::ShowState(bool immediately) {
  if (!mutedIcon) return;
  const bool muted = Orvane::AudioManager::IsMuted();
  auto& t = mutedIcon->transform();
  // A tween left running would overwrite the scale set below, in the immediate case too.
  tween_.Kill(false);
  const float end = muted ? 1.f : 0.f;
  if (immediately) {
    t.SetLocalScale({end, end, end});
    return;
  }
  tween_ = eng::tweens::DoScale(t, end, 0.3f).SetEase(muted ? eng::Ease::OutBack : eng::Ease::InBack);
}

// Needs both: no hint shown yet and no run ever started. A save with three runs but no hint flag
// is therefore not due.
bool FirstRunHint::DueAtLoad() {
  return !Orvane::SaveManager::Load(SaveKeys::HintShown, false) &&
         Orvane::SaveManager::Load(StatsManager::RunsStartedKey, 0) == 0;
}

void FirstRunHint::OnEnable() {
  if (!due || !group) return;
  due = false;
  // Stored before the fade starts, so a hint cut short by leaving the scene still counts as shown.
  Orvane::SaveManager::Save(SaveKeys::HintShown, true);
  eng::Ref<eng::CanvasGroup> g = group;
  eng::tweens::DoFade(*group, 1.f, 0.4f).OnComplete([g] {
    if (g) eng::tweens::DoFade(*g, 0.f, 0.6f).SetDelay(kShown);
  });
}

void VibrationButton::Awake() {
  if (auto* b = GetComponent<eng::Button>()) b->onClick.Add(this, &VibrationButton::Toggle);
}

void VibrationButton::Toggle() {
  Orvane::VibrationManager::SetCanVibrate(!Orvane::VibrationManager::CanVibrate());
  // Unlike the sound button, this one subscribes to no state event, so it refreshes its own icon.
  HandleVibrationStateChange(false);
}

void VibrationButton::HandleVibrationStateChange(bool immediately) {
  if (!turnedOffVibrationIcon) return;
  const bool on = Orvane::VibrationManager::CanVibrate();
  auto& t = turnedOffVibrationIcon->transform();
  const float end = on ? 0.f : 1.f;
  if (immediately) {
    t.SetLocalScale({end, end, end});
    return;
  }
  eng::tweens::DoScale(t, end, 0.3f).SetEase(on ? eng::Ease::InBack : eng::Ease::OutBack);
}

}  // namespace ringmerge
