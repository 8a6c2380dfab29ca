// One run of the framework: the state of every static manager and the handlers of their events.
//
// The managers stay static classes; each keeps its fields in a nested State reached through
// S(), which finds that State in the current context (created value-initialised on first use).
// The bootstrap starts a context (unless something configured the framework before it, which
// started one already) and the program's shutdown tears it down: every State is dropped, the
// last created first, and every manager event is cleared back to how it was created. The next
// use starts a new context, so the framework can be started again in the same process and finds
// nothing of the run before.
#pragma once
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/event.h"

namespace Orvane {

class OrvaneContext {
 public:
  OrvaneContext(const OrvaneContext&) = delete;
  OrvaneContext& operator=(const OrvaneContext&) = delete;
  ~OrvaneContext();  // the teardown (also at the end of the process)

  static OrvaneContext& Current();  // started on first use
  static void Teardown();           // ends the current context, if any

  // The State of one manager in the current context. A reference stays valid until the
  // context is torn down.
  template <class State>
  static State& StateOf() {
    static State* cached = nullptr;
    static unsigned long long seen = 0;
    if (seen != epoch_) {
      cached = &Current().Find<State>();
      seen = epoch_;
    }
    return *cached;
  }

  // Something static that a teardown puts back as it was created (a manager event).
  class Resettable {
   public:
    Resettable(const Resettable&) = delete;
    Resettable& operator=(const Resettable&) = delete;

   protected:
    Resettable();
    virtual ~Resettable();
    virtual void ResetToCreated() = 0;

   private:
    friend class OrvaneContext;
  };

 private:
  struct Slot {
    std::type_index type;
    std::shared_ptr<void> value;
  };
  template <class State>
  State& Find() {
    for (auto& s : slots_)
      if (s.type == typeid(State)) return *static_cast<State*>(s.value.get());
    auto value = std::make_shared<State>();
    State& ref = *value;
    slots_.push_back({typeid(State), std::move(value)});
    return ref;
  }

  OrvaneContext() = default;
  void DropAll();  // handlers, then states; the context stays current meanwhile

  static inline unsigned long long epoch_ = 1;  // moves whenever a context starts or ends
  std::vector<Slot> slots_;
};

// A static event of a manager whose handlers belong to the framework context: a teardown
// removes every handler, and a framework event gets its do-nothing handler back.
template <class E, bool kNoop>
class ContextEvent : public E, private OrvaneContext::Resettable {
 private:
  void ResetToCreated() override {
    this->Clear();
    if constexpr (kNoop) this->AddNoop();
  }
};

// A static callback slot of a manager, emptied by a teardown.
template <class Fn>
class ContextCallback : public Fn, private OrvaneContext::Resettable {
 public:
  using Fn::Fn;
  using Fn::operator=;

 private:
  void ResetToCreated() override { static_cast<Fn&>(*this) = Fn{}; }
};

// A plain static of the game (a number, a flag, a Ref) that a teardown puts back to the value it
// was created with. A class value is the value itself; a number or a flag reads and writes as one.
template <class T>
class ContextValue : public T, private OrvaneContext::Resettable {
 public:
  using T::operator=;

 private:
  void ResetToCreated() override { static_cast<T&>(*this) = T{}; }
};

template <class T>
requires std::is_arithmetic_v<T>
class ContextValue<T> : private OrvaneContext::Resettable {
 public:
  ContextValue(T created) : created_(created), value_(created) {}
  ContextValue& operator=(T v) {
    value_ = v;
    return *this;
  }
  ContextValue& operator+=(T v) {
    value_ += v;
    return *this;
  }
  operator T() const { return value_; }
  T get() const { return value_; }

 private:
  void ResetToCreated() override { value_ = created_; }
  const T created_;
  T value_;
};

template <class... Args>
using FrameworkEvent = ContextEvent<eng::StaticEvent<Args...>, true>;  // created holding a do-nothing handler
template <class... Args>
using ContextNotice = ContextEvent<eng::Event<Args...>, false>;  // created empty

}  // namespace Orvane
