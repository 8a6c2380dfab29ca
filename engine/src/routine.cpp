/*
 * Runs coroutines on behalf of components. Start executes a routine up to its first wait, each
 * co_await records a condition in the shared RoutineState, and Run resumes those whose condition
 * is met. The scheduler's list owns the states, while handles hold weak references and simply
 * expire. A coroutine frame must not be destroyed while it executes, so stop requests made from
 * inside a routine are only marked and carried out once it suspends.
 */
#include "engine/routine_scheduler.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Routine state
// ---------------------------------------------------------------------------------------------

enum class WaitKind { None, Frames, Seconds, Realtime, Until, Signal, Routine };

struct RoutineState {
  Routine::Handle handle;
  // A raw pointer that may dangle: ownerToken has to be checked before it is followed.
  Component* owner = nullptr;
  std::weak_ptr<LifeToken> ownerToken;
  WaitKind kind = WaitKind::None;
  long long targetFrame = 0;
  long long suspendFrame = 0;
  float secondsLeft = 0;
  std::function<bool()> pred;
  Signal signal;
  std::weak_ptr<RoutineState> waitOn;
  bool running = false;
  bool done = false;
  bool stopped = false;

  // Can be called repeatedly. Destroying the frame also runs the destructors of the routine's
  // locals.
  void Free() {
    if (handle) {
      handle.destroy();
      handle = {};
    }
    done = true;
  }
};

bool RoutineHandle::Running() const {
  // A stopped routine counts as not running even if it is still executing towards its next wait.
  auto s = state_.lock();
  return s && !s->done && !s->stopped;
}

void RoutineHandle::Stop() {
  auto s = state_.lock();
  if (!s || s->done) return;
  s->stopped = true;
  // If the routine is stopping itself, ResumeOnce frees it after control comes back.
  if (!s->running) s->Free();
}

// Rethrows to learn the exception's type, then swallows it. The coroutine goes on to its final
// suspend point, so one failing routine does not break the scheduler's pass.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine failed: ") + e.what());
  } catch (...) {
    Log::Error("A routine failed");
  }
}

namespace {
long long CurrentFrame() { return Engine::Current().time().frameCount; }
}  // namespace

std::suspend_always Routine::promise_type::await_transform(WaitFrames w) {
  state->kind = WaitKind::Frames;
  // At least one frame is waited: a request for 0 made in frame 10 targets frame 11.
  state->targetFrame = CurrentFrame() + std::max(1, w.frames);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  state->kind = WaitKind::Seconds;
  state->secondsLeft = w.seconds;
  // Lets Run leave out the delta of the frame in which the wait began.
  state->suspendFrame = CurrentFrame();
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitSecondsRealtime w) {
  state->kind = WaitKind::Realtime;
  state->secondsLeft = w.seconds;
  state->suspendFrame = CurrentFrame();
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  state->kind = WaitKind::Until;
  state->pred = std::move(w.pred);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(Signal s) {
  state->kind = WaitKind::Signal;
  state->signal = s;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(RoutineHandle h) {
  state->kind = WaitKind::Routine;
  state->waitOn = h.state();
  return {};
}

// ---------------------------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------------------------

namespace {
void ResumeOnce(RoutineState& s) {
  // The reset must come before the resume, because the next co_await sets a new kind during that
  // call.
  s.kind = WaitKind::None;
  s.running = true;
  s.handle.resume();
  s.running = false;
  if (s.stopped || s.handle.done()) s.Free();
}
}  // namespace

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  // From here this function owns the coroutine, so the refusal below has to destroy it by hand.
  auto h = routine.Release();
  if (!h) return {};
  if (!owner.IsAlive() || !owner.gameObject().activeInHierarchy()) {
    Log::Error("Routine couldn't be started because the object '" + owner.name() + "' is inactive or destroyed");
    h.destroy();
    return {};
  }
  auto s = std::make_shared<RoutineState>();
  s->handle = h;
  s->owner = &owner;
  s->ownerToken = owner.Token();
  // Must be set before the first resume, as every await_transform writes through this pointer.
  h.promise().state = s.get();
  // Listed before it runs, so a stop by owner during the first stretch can find it.
  routines_.push_back(s);
  ResumeOnce(*s);
  // The routine may already have finished by now, in which case the handle reports it as not
  // running.
  return RoutineHandle(s);
}

void RoutineScheduler::StopOwnedBy(const Component& owner) {
  for (auto& s : routines_)
    if (s->owner == &owner && !s->done) {
      s->stopped = true;
      if (!s->running) s->Free();
    }
}

void RoutineScheduler::StopOf(const Object& obj) {
  for (auto& s : routines_)
    if (!s->done && !s->ownerToken.expired() && &s->owner->gameObject() == &obj) {
      s->stopped = true;
      if (!s->running) s->Free();
    }
}

void RoutineScheduler::Run(long long frame, float deltaTime, float unscaledDeltaTime) {
  // Routines started during the pass are appended behind n and wait for the next Run. Indexing is
  // used because such an append can reallocate the list.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    auto s = routines_[i];  // keep alive while it runs
    if (s->done) continue;
    auto tok = s->ownerToken.lock();
    // An inactive owner ends its routines for good; they do not pause and continue later.
    if (!tok || !tok->alive || !s->owner->gameObject().activeInHierarchy()) {
      s->stopped = true;
      s->Free();
      continue;
    }
    bool ready = false;
    switch (s->kind) {
      case WaitKind::None: ready = true; break;
      case WaitKind::Frames: ready = frame >= s->targetFrame; break;
      case WaitKind::Seconds:
      case WaitKind::Realtime:
        // A wait of 0.5 begun in frame 10 with deltas of 0.25 has 0.25 left in frame 11 and ends
        // in frame 12. The small allowance below absorbs rounding.
        if (frame > s->suspendFrame) s->secondsLeft -= s->kind == WaitKind::Seconds ? deltaTime : unscaledDeltaTime;
        ready = s->secondsLeft <= 1e-6f;
        break;
      case WaitKind::Until: ready = !s->pred || s->pred(); break;
      case WaitKind::Signal: ready = s->signal.Done(); break;
      case WaitKind::Routine: {
        auto w = s->waitOn.lock();
        // An expired reference means the awaited routine is gone, which counts as finished. If it
        // ends earlier in this same pass, the waiting one can resume in the same frame.
        ready = !w || w->done;
        break;
      }
    }
    if (ready && s->handle) ResumeOnce(*s);
  }
  // Removal waits until the loop is over so that the indices stay valid.
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
}

void RoutineScheduler::Clear() {
  for (auto& r : routines_) r->Free();
  routines_.clear();
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

}  // namespace eng
