/*
 * Delays platform call-backs by means of a hidden engine object whose Update counts the timers
 * down. After creates that object when needed and queues the call-back, and Update later runs it
 * on the engine's own frame loop. Time is unscaled, so call-backs still arrive while the game is
 * frozen.
 */
#include "framework/Platform/SdkScheduler.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/OrvaneContext.h"

namespace Orvane::Platform {
namespace {
struct SchedulerState {
  eng::Ref<SdkHostBehaviour> host;
};
eng::Ref<SdkHostBehaviour>& Host() { return OrvaneContext::StateOf<SchedulerState>().host; }
SdkHostBehaviour* EnsureHost() {
  if (auto* h = Host().get()) return h;
  if (!eng::Engine::HasCurrent()) return nullptr;
  auto& e = eng::Engine::Current();
  eng::Object* obj = e.CreateObject(SdkHostBehaviour::ObjectName);
  // Keeps the host through scene changes; without it, waiting call-backs would vanish with the
  // scene.
  e.DontDestroyOnLoad(obj);
  auto* h = obj->AddComponent<SdkHostBehaviour>();
  Host() = h;
  return h;
}
}  // namespace

void SdkScheduler::After(float seconds, std::function<void()> fn) {
  SdkHostBehaviour* host = EnsureHost();
  if (!host) {
    eng::Log::Error("A platform SDK call-back was dropped: no engine is running");
    return;
  }
  // The frame number is stored so that Update can hold the call-back back until a later frame,
  // even with a delay of 0.
  host->timers.push_back({seconds, eng::Time::frameCount(), std::move(fn)});
}

size_t SdkScheduler::Pending() {
  auto* h = Host().get();
  return h ? h->timers.size() : 0;
}

void SdkScheduler::Clear() {
  if (auto* h = Host().get()) h->timers.clear();
}

void SdkHostBehaviour::Update() {
  const long long frame = eng::Time::frameCount();
  const float dt = eng::Time::unscaledDeltaTime();
  // The list is moved out first, so a call-back that schedules another one appends to timers
  // without disturbing the loops here.
  std::vector<Timer> current = std::move(timers);
  timers.clear();
  std::vector<Timer> kept, due;
  for (auto& t : current) {
    // The scheduling frame does not count. With 0.05 s left at frame 10 and steps of 0.02 s,
    // frames 11 and 12 leave 0.03 and 0.01, and the call-back runs in frame 13.
    if (frame > t.scheduledFrame) t.secondsLeft -= dt;
    (frame > t.scheduledFrame && t.secondsLeft <= 1e-6f ? due : kept).push_back(std::move(t));
  }
  // Call-backs scheduled while these run land after the ones still waiting.
  timers.insert(timers.begin(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
  for (auto& t : due) {
    // A call-back may destroy the host; the remaining due ones are then dropped.
    if (!IsAlive()) return;
    t.fn();
  }
}

}  // namespace Orvane::Platform
