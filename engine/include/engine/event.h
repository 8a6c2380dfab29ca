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
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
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

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  // Bind a member operation of obj.
  template <class T, class R, class... P>
  void Add(T* obj, R (T::*method)(P...)) {
    Push(HandlerKey::Of(obj, method), [obj, method](Args... a) { (obj->*method)(a...); }, TokenOf(obj));
  }
  template <class T, class R, class... P>
  void Remove(T* obj, R (T::*method)(P...)) {
    Erase(HandlerKey::Of(obj, method));
  }
  // Bind a free or static function.
  void Add(void (*fn)(Args...)) { Push(HandlerKey::Of(nullptr, fn), fn, {}); }
  void Remove(void (*fn)(Args...)) { Erase(HandlerKey::Of(nullptr, fn)); }
  // Bind any callable under an explicit identity (owner object plus a tag that tells handlers
  // of the same owner apart). The handler dies with owner when owner is an engine object.
  template <class Owner>
  void AddTagged(Owner* owner, const void* tag, Fn fn) {
    Push(HandlerKey::Tagged(owner, tag), std::move(fn), TokenOf(owner));
  }
  template <class Owner>
  void RemoveTagged(Owner* owner, const void* tag) {
    Erase(HandlerKey::Tagged(owner, tag));
  }
  // A do-nothing handler, the way framework events are created so they are never empty.
  void AddNoop() { Push(HandlerKey::Tagged(nullptr, &kNoopTag), [](Args...) {}, {}); }

  void Raise(Args... args) {
    if (entries_.empty()) return;
    auto snapshot = entries_;  // the list as it stood when the raise began
    bool pruned = false;
    for (auto& e : snapshot) {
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

  void Clear() { entries_.clear(); }  // removes every handler, the do-nothing one included
  size_t Count() const {             // handlers whose targets still exist
    size_t n = 0;
    for (auto& e : entries_) {
      auto t = e.token.lock();
      n += (!e.bound || (t && t->alive));
    }
    return n;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Entry {
    HandlerKey key;
    Fn fn;
    bool bound = false;
    std::weak_ptr<LifeToken> token;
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
  void Push(HandlerKey key, Fn fn, std::weak_ptr<LifeToken> token) {
    bool bound = !token.expired();
    entries_.push_back(Entry{key, std::move(fn), bound, std::move(token)});
  }
  void Erase(const HandlerKey& key) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->key == key) {
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }
  void Prune() {
    std::erase_if(entries_, [](const Entry& e) { return e.bound && e.token.expired(); });
  }

  std::vector<Entry> entries_;
};

// A framework event: created holding one handler that does nothing.
template <class... Args>
class StaticEvent : public Event<Args...> {
 public:
  StaticEvent() { this->AddNoop(); }
};

}  // namespace eng
