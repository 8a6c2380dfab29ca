// Timed routines: C++20 coroutines owned by a component.
//
//   eng::Routine Blink() { while (true) { co_await eng::WaitSeconds{0.5f}; Toggle(); } }
//   StartRoutine(Blink());
//
// A routine runs synchronously up to its first wait when it is started. The engine resumes it in
// the routine phase of a later frame (see docs/ARCHITECTURE.md). It is stopped, and its frame
// freed, when its owner is destroyed or its owner's object is deactivated: a routine never runs
// after what it belongs to is gone.
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
// An older libc++ (the browser build's) has the C++20 coroutine library under its earlier name;
// the compiler finds its traits there.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <functional>
#include <memory>

namespace eng {

struct WaitFrames {  // resume after n frames (n = 1: the next frame)
  int frames = 1;
};
struct WaitSeconds {  // resume once this many seconds of scaled time have passed
  float seconds = 0;
};
struct WaitSecondsRealtime {  // the same on the unscaled clock
  float seconds = 0;
};
struct WaitUntil {  // resume at the first routine phase in which pred() is true
  std::function<bool()> pred;
};

// A one-shot completion signal with a bool result; routines may wait on it.
class Signal {
 public:
  Signal() : state_(std::make_shared<State>()) {}
  void Complete(bool result = true) {
    if (state_->done) return;
    state_->done = true;
    state_->result = result;
  }
  bool Done() const { return state_->done; }
  bool Result() const { return state_->result; }

 private:
  struct State {
    bool done = false;
    bool result = false;
  };
  std::shared_ptr<State> state_;
};

struct RoutineState;

// Handle of a started routine; may be waited on by another routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool Running() const;  // started, not finished and not stopped
  void Stop();           // ends it now (its frame is freed at once)
  const std::weak_ptr<RoutineState>& state() const { return state_; }

 private:
  std::weak_ptr<RoutineState> state_;
};

// The coroutine type of a routine. Create by calling a coroutine function; start with
// Component::StartRoutine.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    std::suspend_always await_transform(WaitFrames w);
    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitSecondsRealtime w);
    std::suspend_always await_transform(WaitUntil w);
    std::suspend_always await_transform(Signal s);
    std::suspend_always await_transform(RoutineHandle h);
  };

  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

}  // namespace eng
