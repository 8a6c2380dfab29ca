// Multicast events with the semantics every notice of the system shares.
//
// - Add appends; the same handler added twice runs twice.
// - Remove takes out the most recently added entry with the same target object and operation;
//   removing a handler that is not there changes nothing.
// - Raise calls the list as it stood when the raise began; additions and removals made by a
//   handler take effect from the next raise.
// - A handler bound to an engine object (anything derived from Lifetime) is skipped from the
//   moment that object is destroyed, and dropped from the list once its memory is freed: no
//   handler can outlive its target.
// - Add returns a Connection. Disconnecting it takes the handler out at once: it is not called
//   again, not even by a raise under way. A handler bound to an object the engine does not track
//   comes back as a ScopedConnection, which disconnects when it dies; the caller keeps it beside
//   the object (dropping it on the floor disconnects at once, and the compiler says so).
#pragma once
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/lifetime.h"

namespace eng {

// Identity of a handler: the target object and the operation.
struct HandlerKey {
  const void* target = nullptr;
  std::type_index type = typeid(void);
  unsigned char fn[16] = {};
  bool operator==(const HandlerKey& o) const {
    return target == o.target && type == o.type && std::memcmp(fn, o.fn, sizeof fn) == 0;
  }
  template <class F>
  static HandlerKey Of(const void* target, F f) {
    static_assert(sizeof(F) <= sizeof(HandlerKey::fn), "operation pointer too large");
    HandlerKey k;
    k.target = target;
    k.type = typeid(F);
    std::memcpy(k.fn, &f, sizeof(F));
    return k;
  }
  // A key for a callable that has no comparable operation (lambdas): identity by a tag value.
  static HandlerKey Tagged(const void* target, const void* tag) {
    HandlerKey k;
    k.target = target;
    k.type = typeid(HandlerKey);
    std::memcpy(k.fn, &tag, sizeof tag);
    return k;
  }
};

// Handle of one added handler. Copies share it; it may outlive its event (then it does nothing).
class Connection {
 public:
  Connection() = default;
  void Disconnect() {
    if (auto s = state_.lock()) s->disconnected = true;
  }
  bool Connected() const {  // still in its event's list and not disconnected
    auto s = state_.lock();
    return s && s->listed && !s->disconnected;
  }

 private:
  template <class...>
  friend class Event;
  struct State {
    bool disconnected = false;  // skipped from now on, dropped at the next raise
    bool listed = true;         // false once removed or cleared
  };
  explicit Connection(std::weak_ptr<State> s) : state_(std::move(s)) {}
  std::weak_ptr<State> state_;
};

// A connection that disconnects its handler when it dies or is given another one. Move-only.
class [[nodiscard]] ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection c) : c_(std::move(c)) {}
  ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, {})) {}
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      c_.Disconnect();
      c_ = std::exchange(o.c_, {});
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { c_.Disconnect(); }

  void Disconnect() { c_.Disconnect(); }
  bool Connected() const { return c_.Connected(); }
  Connection Release() { return std::exchange(c_, {}); }  // keeps the handler, forgets it

 private:
  Connection c_;
};

// The connections of one owner: each is disconnected when the list dies. A component keeps
// one beside what its handlers reach and adds what it connects to.
class ScopedConnections {
 public:
  ScopedConnections& operator+=(ScopedConnection c) {
    list_.push_back(std::move(c));
    return *this;
  }

 private:
  std::vector<ScopedConnection> list_;
};

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  // Bind a member operation of obj. An engine object's handler dies with it.
  template <class T, class R, class... P>
  Connection Add(T* obj, R (T::*method)(P...)) requires std::is_base_of_v<Lifetime, T> {
    return Push(
        HandlerKey::Of(obj, method), [obj, method](Args... a) { (obj->*method)(a...); }, TokenOf(obj));
  }
  // Any other object: the returned connection must not outlive obj.
  template <class T, class R, class... P>
  ScopedConnection Add(T* obj, R (T::*method)(P...)) requires(!std::is_base_of_v<Lifetime, T>) {
    return Push(HandlerKey::Of(obj, method), [obj, method](Args... a) { (obj->*method)(a...); }, {});
  }
  template <class T, class R, class... P>
  void Remove(T* obj, R (T::*method)(P...)) {
    Erase(HandlerKey::Of(obj, method));
  }
  // Bind a free or static function.
  Connection Add(void (*fn)(Args...)) { return Push(HandlerKey::Of(nullptr, fn), fn, {}); }
  void Remove(void (*fn)(Args...)) { Erase(HandlerKey::Of(nullptr, fn)); }
  // Bind any callable under an explicit identity (owner object plus a tag that tells handlers
  // of the same owner apart). The handler dies with owner when owner is an engine object; for any
  // other owner, keep the connection in a ScopedConnection beside what the callable reaches.
  template <class Owner>
  Connection AddTagged(Owner* owner, const void* tag, Fn fn) {
    return Push(HandlerKey::Tagged(owner, tag), std::move(fn), TokenOf(owner));
  }
  template <class Owner>
  void RemoveTagged(Owner* owner, const void* tag) {
    Erase(HandlerKey::Tagged(owner, tag));
  }
  // A do-nothing handler, the way framework events are created so they are never empty.
  void AddNoop() {
    Push(HandlerKey::Tagged(nullptr, &kNoopTag), [](Args...) {}, {});
  }

  void Raise(Args... args) {
    if (entries_.empty()) return;
    auto snapshot = entries_;  // the list as it stood when the raise began
    bool pruned = false;
    for (auto& e : snapshot) {
      if (e.state->disconnected) {
        pruned = true;
        continue;
      }
      if (e.bound) {
        auto t = e.token.lock();
        if (!t) pruned = true;
        if (!t || !t->alive) continue;  // destroyed targets read as gone at once
      }
      e.fn(args...);
    }
    if (pruned) Prune();
  }
  void operator()(Args... args) { Raise(args...); }

  void Clear() {  // removes every handler, the do-nothing one included
    for (auto& e : entries_) e.state->listed = false;
    entries_.clear();
  }
  size_t Count() const {  // handlers whose targets still exist
    size_t n = 0;
    for (auto& e : entries_) {
      if (e.state->disconnected) continue;
      auto t = e.token.lock();
      n += (!e.bound || (t && t->alive));
    }
    return n;
  }
  bool Empty() const { return Count() == 0; }
  size_t Listed() const { return entries_.size(); }  // records held, the gone not yet forgotten included

 private:
  struct Entry {
    HandlerKey key;
    Fn fn;
    bool bound = false;
    std::weak_ptr<LifeToken> token;
    std::shared_ptr<Connection::State> state;
  };
  static inline const char kNoopTag = 0;

  template <class T>
  static std::weak_ptr<LifeToken> TokenOf(T* obj) {
    if constexpr (std::is_base_of_v<Lifetime, T>) {
      return obj ? obj->Token() : std::weak_ptr<LifeToken>{};
    } else {
      return {};
    }
  }
  Connection Push(HandlerKey key, Fn fn, std::weak_ptr<LifeToken> token) {
    // The handlers gone since the last raise are forgotten at a raise, and also here whenever
    // the list has doubled: an event seldom raised (a pack bought) that objects made and
    // destroyed by the thousand connect to keeps a list as long as its live handlers, not
    // every handler ever added.
    if (entries_.size() >= pruneAt_) {
      Prune();
      pruneAt_ = std::max<size_t>(16, 2 * entries_.size());
    }
    bool bound = !token.expired();
    auto state = std::make_shared<Connection::State>();
    Connection c(state);
    entries_.push_back(Entry{key, std::move(fn), bound, std::move(token), std::move(state)});
    return c;
  }
  void Erase(const HandlerKey& key) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->key == key && !it->state->disconnected) {
        it->state->listed = false;
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }
  void Prune() {
    std::erase_if(entries_, [](const Entry& e) { return e.state->disconnected || (e.bound && e.token.expired()); });
  }

  std::vector<Entry> entries_;
  size_t pruneAt_ = 16;  // the list's length at which adding prunes it first
};

// The connecting half of an event, for everyone but its owner: adds, removals and counts, and
// no raise or clear. The owner keeps the event private, hands out its sink and raises it.
template <class... Args>
class Sink {
 public:
  explicit Sink(Event<Args...>& event) : event_(&event) {}

  template <class T, class R, class... P>
  decltype(auto) Add(T* obj, R (T::*method)(P...)) {
    return event_->Add(obj, method);
  }
  template <class T, class R, class... P>
  void Remove(T* obj, R (T::*method)(P...)) {
    event_->Remove(obj, method);
  }
  Connection Add(void (*fn)(Args...)) { return event_->Add(fn); }
  void Remove(void (*fn)(Args...)) { event_->Remove(fn); }
  template <class Owner>
  Connection AddTagged(Owner* owner, const void* tag, typename Event<Args...>::Fn fn) {
    return event_->AddTagged(owner, tag, std::move(fn));
  }
  template <class Owner>
  void RemoveTagged(Owner* owner, const void* tag) {
    event_->RemoveTagged(owner, tag);
  }
  size_t Count() const { return event_->Count(); }
  bool Empty() const { return event_->Empty(); }

 private:
  Event<Args...>* event_;
};

// A framework event: created holding one handler that does nothing.
template <class... Args>
class StaticEvent : public Event<Args...> {
 public:
  StaticEvent() { this->AddNoop(); }
};

}  // namespace eng
