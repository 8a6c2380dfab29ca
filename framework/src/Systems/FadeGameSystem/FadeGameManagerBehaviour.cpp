/*
 * Runs one screen fade at a time on a canvas. Each start call replaces the previous fade object
 * with a new copy of the preset, parented to this canvas, and hands the caller's signal to the
 * copy's FadeBase. AwaitFade then keeps a routine on that same signal, so it belongs after the
 * start call.
 */
#include "framework/Systems/FadeGameSystem/FadeGameManagerBehaviour.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/Systems/FadeGameSystem/FadeBase.h"

namespace Orvane {

namespace {
eng::Routine WaitForCompletion(eng::Signal ts) { co_await ts; }
}  // namespace

void FadeGameManagerBehaviour::EnableCanvas() { gameObject().SetActive(true); }

// Drops the last fade copy too, so a hidden canvas holds no leftover fade.
void FadeGameManagerBehaviour::DisableCanvas() {
  gameObject().SetActive(false);
  DeleteLastFadeObject();
}

void FadeGameManagerBehaviour::DeleteLastFadeObject() {
  if (eng::Object* last = fadeObject.get()) eng::Destroy(last);
  fadeObject.reset();
  fadeBase.reset();
}

FadeBase* FadeGameManagerBehaviour::SpawnFadeObject(const eng::Prefab& fadeTemplate) {
  DeleteLastFadeObject();
  eng::Object* instance = eng::Instantiate(fadeTemplate, &gameObject());
  fadeObject = instance;
  FadeBase* base = instance->GetComponent<FadeBase>();
  fadeBase = base;
  // With null returned, the start methods skip the fade and nothing here completes the signal.
  if (!base)
    eng::Log::Error("The fade preset '" + fadeTemplate.name +
                    "' carries no FadeBase; the fade never ends and fades stay blocked");
  return base;
}

void FadeGameManagerBehaviour::StartFadeIn(eng::Signal ts, const eng::Prefab& fadeTemplate) {
  if (FadeBase* base = SpawnFadeObject(fadeTemplate)) base->StartFadeIn(ts);
}

void FadeGameManagerBehaviour::StartFadeOut(eng::Signal ts, const eng::Prefab& fadeTemplate) {
  if (FadeBase* base = SpawnFadeObject(fadeTemplate)) base->StartFadeOut(ts);
}

void FadeGameManagerBehaviour::AwaitFade(eng::Signal ts) {
  // A preset that finished at once (or switched the canvas off already) leaves nothing to wait for.
  if (ts.Done() || !isActiveAndEnabled()) return;
  StartRoutine(WaitForCompletion(ts));
}

}  // namespace Orvane
