// The fade canvas: a root canvas drawn above every other one, switched on only while a
// transition needs it; each transition spawns its preset inside it.
#pragma once
#include "engine/component.h"
#include "engine/lifetime.h"
#include "engine/prefab.h"
#include "engine/routine.h"

namespace Orvane {

class FadeBase;

class FadeGameManagerBehaviour : public eng::Component {
 public:
  static constexpr int CanvasSortingOrder = 100;  // above every canvas of the game

  void EnableCanvas();   // activates the canvas object
  void DisableCanvas();  // deactivates it, then deletes the last preset instance

  // Spawn a copy of fadeTemplate in the canvas and start its covering (StartFadeIn) or
  // uncovering (StartFadeOut) animation, which completes ts when it ends. A template without a
  // FadeBase is logged; its copy stays and nothing completes ts.
  void StartFadeIn(eng::Signal ts, const eng::Prefab& fadeTemplate);
  void StartFadeOut(eng::Signal ts, const eng::Prefab& fadeTemplate);

  // Destroys the preset instance of the last transition, if it still exists.
  void DeleteLastFadeObject();

  // Waits, on this behaviour, until ts is completed; nothing follows the wait.
  void AwaitFade(eng::Signal ts);

  eng::Object* FadeObject() const { return fadeObject.get(); }  // current or last preset instance

 private:
  FadeBase* SpawnFadeObject(const eng::Prefab& fadeTemplate);

  eng::Ref<eng::Object> fadeObject;
  eng::Ref<FadeBase> fadeBase;
};

}  // namespace Orvane
