#include "game/UI/MainMenu.h"

#include "engine/kvstore.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/FadeGameSystem/FadeGameManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "game/AnalyticsEvents/LevelStartEvent.h"
#include "game/Game/SliceStateSaver.h"
#include "game/Game/SlicesSpawner.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/SaveKeys.h"
#include "game/UI/NewMerge.h"

namespace ringmerge {

using Orvane::GameState;
using Orvane::GameStateManager;

namespace {
struct NextLoad {
  bool startRun = false;
};
NextLoad& Next() { return Orvane::OrvaneContext::StateOf<NextLoad>(); }
}  // namespace

void MainMenu::StartNextRunOnLoad() { Next().startRun = true; }

void MainMenu::Awake() {
  // Beside the column from the moment the scene is built: a reloaded scene is drawn (and read)
  // once before its first frame starts anything.
  if (shop) {
    startShopPosition = {shop->size().x, 0};
    shop->SetAnchoredPosition(startShopPosition);
  }
}

void MainMenu::Start() {
  if (play) play->onClick.Add(this, &MainMenu::PlayPressed);
  if (openShop) openShop->onClick.Add(this, &MainMenu::OpenShop);
  if (closeShop) closeShop->onClick.Add(this, &MainMenu::CloseShop);
  if (Next().startRun) {
    Next().startRun = false;
    StartRoutine(StartWhenUncovered());
  }
}

eng::Routine MainMenu::StartWhenUncovered() {
  co_await eng::WaitFrames{1};  // the scene's opening fade has been asked for
  while (Orvane::FadeGameManager::Behaviour() && !Orvane::FadeGameManager::CanStartFade()) co_await eng::WaitFrames{1};
  // A press of Play in the meantime has started the run already.
  if (GameStateManager::CurrentState() == GameState::Menu && starting_.Begin()) StartRun();
}

void MainMenu::Animation() {
  if (bestScore) bestScore->text = std::to_string(Orvane::SaveManager::Load(SaveKeys::BestScore, 0));
}

void MainMenu::OpenShop() { SlideShop({0, 0}); }

void MainMenu::CloseShop() { SlideShop(startShopPosition); }

void MainMenu::SlideShop(eng::Vec2 to) {
  // The shop is tested first, so the guard is not taken when no tween would follow to release it.
  if (!shop || !sliding_.Begin()) return;
  eng::Ref<MainMenu> self = this;
  eng::tweens::DoAnchorPos(*shop, to, 0.5f).SetEase(eng::Ease::OutSine).OnComplete([self] {
    if (self) self->sliding_.End();
  });
}

void MainMenu::LevelStart() {
  LevelStartEvent ev;
  ev.LevelCount = LevelManager::CurrentLevel();
  Orvane::AnalyticsManager::SendEvent(ev);
}

void MainMenu::PlayPressed() {
  // Presses during the bounce are dropped here; StartRun releases the guard.
  if (!play || !starting_.Begin()) return;
  eng::Ref<MainMenu> self = this;
  tween =
      eng::tweens::DoScaleThereAndBack(play->transform(), 0.9f, 0.1f, eng::Ease::OutBack, eng::Ease::InBack, [self] {
        if (self) self->StartRun();
      });
}

void MainMenu::StartRun() {
  starting_.End();
  const bool newRun = SliceStateSaver::newGame;
  // A new run's count (the statistics count it at the change of state) and its level are
  // stored in one transaction, and its level_start is sent inside it: held in the store's outbox
  // with the run's start and sent once that commits, so a kill never parts the two.
  eng::KvStore::Batch batch(eng::KvStore::Default(), "a run's start");
  GameStateManager::SetCurrentState(GameState::Game);
  SlicesSpawner::RaiseInstantiateSlice(true);
  Orvane::GameCurrencyManager::ResetSessionCurrencyAmount();
  if (newRun) {
    RunPayouts::Reset();
    if (LevelManager::OnIncreaseLevel) LevelManager::OnIncreaseLevel();
    LevelStart();
  }
  batch.Commit();
}

}  // namespace ringmerge
