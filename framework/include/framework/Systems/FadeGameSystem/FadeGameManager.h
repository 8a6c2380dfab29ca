// Full-screen transitions, one at a time, over everything else.
//
// A transition plays a preset: a template whose root carries a FadeBase (AlphaFade, CircleFade,
// DiagonalFade, or a game's own). The manager owns a persistent canvas under the framework's
// behaviour holder; the canvas is on only while a transition runs (and after a fade in, while the
// screen stays covered). A request made while a transition runs is dropped; the manager opens
// again only when the running preset reports its end through FadeInDone or FadeOutDone.
#pragma once
#include "engine/event.h"
#include "engine/prefab.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/FadeGameSystem/FadeGameManagerBehaviour.h"
#include "framework/Systems/FadeGameSystem/FadeType.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class FadeGameManager {
 public:
  using FadeCompleteDelegate = void (*)(FadeType);

  // Launch initializer: creates the canvas (switched off), then opens the manager. Without a
  // canvas the manager stays closed.
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{Deps<PubSubManager>()};

  // Copies the canvas template "Game Fade System/Game Fade UI" under the holder as "Fade Game
  // Manager Behaviour", keeps its behaviour and switches the canvas off.
  static void InstantiateFadeImageObject();

  // Requests a transition played by a copy of fadeTemplate; returns at once. Dropped, with
  // nothing spawned or reported, while another transition runs or before Initialize.
  static void StartGameFade(FadeType fadeType, const eng::Prefab& fadeTemplate);

  // Called by the running preset when its covering animation has ended: opens the manager and
  // announces FadeIn. The canvas stays on, covering the screen.
  static void FadeInDone();
  // Called by the running preset when its uncovering animation has ended: opens the manager,
  // announces FadeOut, then switches the canvas off (unless a handler already started the next
  // transition on it).
  static void FadeOutDone();

  // True while no transition runs (false until Initialize).
  static bool CanStartFade() { return S().canStartFade; }
  // The canvas behaviour; null before Initialize or when the canvas could not be created.
  static FadeGameManagerBehaviour* Behaviour() { return S().fadeGameManagerBehaviour.get(); }

  // Raised at the end of every accepted transition, after its completion signal; created holding
  // one do-nothing handler.
  static inline FrameworkEvent<FadeType> OnFadeComplete;

 private:
  struct State {
    bool canStartFade = false;
    eng::Ref<FadeGameManagerBehaviour> fadeGameManagerBehaviour;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
