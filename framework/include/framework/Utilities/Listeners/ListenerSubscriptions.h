// The subscription operations the contact listener bases share over their action field.
#pragma once
#include <functional>

#include "engine/event.h"

namespace Orvane {

// Self names its action field through a private ActionField() (befriending this class).
template <class Self, class Arg>
class ListenerSubscriptions {
 public:
  // Adds target's operation after the actions already there; it is dropped once target is
  // destroyed when target is an engine object.
  template <class T, class R>
  void Subscribe(T* target, R (T::*action)(Arg)) {
    Field().Add(target, action);
  }
  // Removes the most recently added matching entry; an absent one changes nothing.
  template <class T, class R>
  void Unsubscribe(T* target, R (T::*action)(Arg)) {
    Field().Remove(target, action);
  }
  void Subscribe(void (*action)(Arg)) { Field().Add(action); }  // a free function
  void Unsubscribe(void (*action)(Arg)) { Field().Remove(action); }
  // Any callable, known by its owner and a tag that tells an owner's actions apart.
  template <class Owner>
  void Subscribe(Owner* owner, const void* tag, std::function<void(Arg)> action) {
    Field().AddTagged(owner, tag, std::move(action));
  }
  template <class Owner>
  void Unsubscribe(Owner* owner, const void* tag) {
    Field().RemoveTagged(owner, tag);
  }

 private:
  eng::Event<Arg>& Field() { return static_cast<Self*>(this)->ActionField(); }
};

}  // namespace Orvane
