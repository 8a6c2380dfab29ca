// Lifetime tokens and weak references to engine objects.
//
// Every scene object and component owns a token. Destroying marks the token "gone" at once;
// freeing the memory (at the end of the frame) expires it. A Ref<T> therefore reads as null from
// the moment its target is destroyed, and is never left dangling. Events, tweens and routines keep
// a weak token of whatever they point at, so they can never call into freed memory.
#pragma once
#include <memory>

namespace eng {

struct LifeToken {
  bool alive = true;  // false from the moment the owner is destroyed
};

// Base of everything whose life the engine tracks (objects, components).
class Lifetime {
 public:
  Lifetime() : life_(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() = default;

  std::weak_ptr<LifeToken> Token() const { return life_; }  // expires when the memory is freed
  bool IsAlive() const { return life_->alive; }             // false once destroyed

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

// A weak reference: null when empty, destroyed or freed (the engine's "missing object").
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) token_ = p->Token();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.Raw()), token_(o.TokenRef()) {}

  T* get() const { return Valid() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return Valid(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

  // The raw pointer even when the target is destroyed but not yet freed (for identity tests).
  T* Raw() const { return token_.expired() ? nullptr : ptr_; }
  const std::weak_ptr<LifeToken>& TokenRef() const { return token_; }

 private:
  bool Valid() const {
    if (!ptr_) return false;
    auto t = token_.lock();
    return t && t->alive;
  }
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

}  // namespace eng
