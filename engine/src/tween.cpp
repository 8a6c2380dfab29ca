/*
 * Runs timed changes of values and the sequences that group them. Each factory builds a core with
 * a startup step that reads the start value and an apply step that writes the eased one, and gives
 * it to the engine's manager, whose Update moves it by dt through Goto. A sequence is a core too:
 * its own Goto moves its children, and the manager drops them. Handles share the core with the
 * manager, so settings made through a handle reach the running tween. A core ends when it
 * completes, is killed or loses its owner, and does not restart.
 */
#include "engine/tween.h"

#include <algorithm>

#include "engine/check.h"
#include "engine/engine.h"
#include "engine/object.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Easing
// ---------------------------------------------------------------------------------------------

float EaseValue(Ease e, float t) {
  constexpr float kPi = 3.14159265358979f;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  // Only the input is held to [0, 1]; the Back curves still leave that range on the way.
  t = mathf::Clamp01(t);
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The second half mirrors the first: t = 0.25 gives 0.125 and t = 0.75 gives 1 - 0.25 / 2 =
    // 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.f) / 2;
    // Dips below zero first: t = 0.5 gives 2.70158 * 0.125 - 1.70158 * 0.25, about -0.088, so
    // apply must cope with values outside [0, 1].
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
  }
  // Reached only by a value that matches no case; it then runs as linear.
  return t;
}

// ---------------------------------------------------------------------------------------------
// Core
// ---------------------------------------------------------------------------------------------

struct TweenCore {
  // For a sequence this is derived: Insert and the intervals set it from Length().
  float duration = 0;
  float delay = 0;
  Ease ease = kDefaultEase;
  bool unscaled = false;
  std::weak_ptr<LifeToken> link;     // the owner's token
  std::function<void()> startup;     // captures the start value
  std::function<void(float)> apply;  // eased progress in [0, 1] (may overshoot)
  std::function<void()> onUpdate, onComplete;
  // Completed and killed are both final: Goto returns at once on either, so onComplete cannot fire
  // twice.
  bool started = false, completed = false, killed = false;
  float elapsed = 0;  // including the delay

  // sequences
  bool isSequence = false;
  struct Child {
    float at;
    // Shared, so the child lives on after the manager has dropped it.
    std::shared_ptr<TweenCore> tween;
  };
  struct Callback {
    float at;
    std::function<void()> fn;
    // Stays true if an overshooting ease moves the sequence back, so fn runs once.
    bool fired = false;
  };
  std::vector<Child> children;
  std::vector<Callback> callbacks;
  float lastChildStart = 0;
  bool ownedBySequence = false;  // driven by its sequence, not by the manager

  float FullDuration() const { return delay + duration; }
  // An empty or expired link counts as dead too, so a core without an owner never runs.
  bool LinkDead() const {
    auto t = link.lock();
    return !t || !t->alive;
  }

  // Move to a position on the own timeline (delay included); fires completion at the end.
  void Goto(float pos) {
    if (killed || completed) return;
    // Has to come before startup and apply, since their lambdas may hold plain pointers into the
    // owner.
    if (LinkDead()) {
      killed = true;
      return;
    }
    elapsed = pos;
    // elapsed has already moved on, so the delay runs down with nothing read or applied.
    if (pos < delay) return;
    // The start value is read only now, after the delay, so the tween continues from wherever
    // earlier ones left the value.
    if (!started) {
      started = true;
      if (startup) startup();
    }
    float local = pos - delay;
    // With delay 0.5 and duration 2, position 1.5 gives raw 0.5. A zero duration goes straight to
    // the end instead of dividing by zero.
    float raw = duration > 0 ? std::min(1.f, local / duration) : 1.f;
    // The end is exactly 1, free of the curve's rounding, so p reaches the full duration and
    // callbacks placed there fire.
    float eased = raw >= 1.f ? 1.f : EaseValue(ease, raw);
    if (isSequence) {
      float p = eased * duration;
      // Take children at 0 (length 1) and at 1 (length 0.5): p = 1.2 puts the first at its end,
      // which completes it, and the second at 0.2. They run in the order of insertion, so when one
      // step spans both, the first finishes before the second reads its start value.
      for (size_t i = 0; i < children.size(); ++i) {
        auto& c = children[i];
        float childPos = std::clamp(p - c.at, 0.f, c.tween->FullDuration());
        // A child already running is also moved when an ease takes p back before its start; the
        // clamp then holds it at 0.
        if (p >= c.at || c.tween->started) c.tween->Goto(childPos);
      }
      for (auto& cb : callbacks)
        if (!cb.fired && p >= cb.at) {
          // Set before the call, so a Goto started from within fn cannot fire it again.
          cb.fired = true;
          if (cb.fn) cb.fn();
        }
    } else if (apply) {
      apply(eased);
    }
    // apply, a child or a callback may have killed this core, which then ends without onUpdate or
    // onComplete.
    if (killed) return;
    if (onUpdate) onUpdate();
    if (raw >= 1.f && !completed) {
      completed = true;
      if (onComplete) onComplete();
    }
  }

  float Length() const {
    float len = 0;
    for (auto& c : children) len = std::max(len, c.at + c.tween->FullDuration());
    for (auto& cb : callbacks) len = std::max(len, cb.at);
    return len;
  }
};

// ---------------------------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease e) {
  if (core_) core_->ease = e;
  return *this;
}
Tween& Tween::SetDelay(float s) {
  // A delay counts towards a sequence's duration when Insert measures it, so set it before the
  // tween joins one.
  if (core_) core_->delay = std::max(0.f, s);
  return *this;
}
Tween& Tween::SetUnscaled(bool u) {
  if (core_) core_->unscaled = u;
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (core_) core_->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (core_) core_->onComplete = std::move(fn);
  return *this;
}
// With complete, Goto jumps to the end first, so the final value is applied and onComplete fires;
// a dead owner gets neither. Children are marked as well, so their handles stop reporting active.
void Tween::Kill(bool complete) {
  if (!core_ || core_->killed || core_->completed) return;
  if (complete && !core_->LinkDead()) core_->Goto(core_->FullDuration());
  core_->killed = true;
  for (auto& c : core_->children) c.tween->killed = true;
}
bool Tween::IsActive() const { return core_ && !core_->killed && !core_->completed; }
float Tween::Duration() const { return core_ ? core_->duration : 0; }

// From here on only the sequence moves the tween. The start is kept for Join: Append (length 1),
// Join (length 0.4), Append puts the third at 1, the later of the two ends.
Sequence& Sequence::Insert(float at, Tween t) {
  if (!core_ || !t.core()) return *this;
  auto c = t.core();
  if (c == core_ || c->ownedBySequence) {
    Misuse("a tween can join one sequence once, and never its own");
    return *this;
  }
  c->ownedBySequence = true;
  core_->children.push_back({at, c});
  core_->lastChildStart = at;
  core_->duration = core_->Length();
  return *this;
}
Sequence& Sequence::Append(Tween t) { return Insert(core_ ? core_->Length() : 0, std::move(t)); }
Sequence& Sequence::Join(Tween t) { return Insert(core_ ? core_->lastChildStart : 0, std::move(t)); }
Sequence& Sequence::AppendInterval(float s) {
  if (!core_) return *this;
  // An entry without a function only marks where the interval ends: after length 1, s = 0.5 puts
  // it at 1.5, and the next Append starts there.
  core_->callbacks.push_back({core_->Length() + s, nullptr});
  core_->duration = core_->Length();
  return *this;
}
Sequence& Sequence::PrependInterval(float s) {
  if (!core_) return *this;
  for (auto& c : core_->children) c.at += s;
  for (auto& cb : core_->callbacks) cb.at += s;
  // Gives a sequence that is still empty the length s. Entries that stood at 0 and 1 are now, for
  // s = 0.5, at 0.5 and 1.5.
  core_->callbacks.push_back({s, nullptr});
  core_->duration = core_->Length();
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (!core_) return *this;
  // Placed at the current end, so Length() stays as it was and a following Append starts at the
  // same time.
  core_->callbacks.push_back({core_->Length(), std::move(fn)});
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Manager
// ---------------------------------------------------------------------------------------------

void TweenManager::Add(std::shared_ptr<TweenCore> core) { tweens_.push_back(std::move(core)); }

void TweenManager::Update(float scaledDt, float unscaledDt) {
  // Taken once, so tweens that callbacks add during the loop wait for the next Update.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy, since an Add from a callback may reallocate the list while this core is running.
    auto t = tweens_[i];
    if (t->killed || t->completed) continue;
    if (t->LinkDead()) {
      t->killed = true;
      continue;
    }
    // Its sequence moves it; advancing it here too would count dt twice.
    if (t->ownedBySequence) continue;
    t->Goto(t->elapsed + (t->unscaled ? unscaledDt : scaledDt));
  }
  std::erase_if(tweens_,
                [](const std::shared_ptr<TweenCore>& t) { return t->killed || t->completed || t->ownedBySequence; });
}

void TweenManager::KillAll(bool complete) {
  // Taken out first, so tweens started by an onComplete land in the emptied list and live on.
  auto all = std::move(tweens_);
  tweens_.clear();
  for (auto& t : all)
    if (!t->ownedBySequence) Tween(t).Kill(complete);
}

size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  // A sequence counts as one, whatever it holds.
  for (auto& t : tweens_) n += !(t->killed || t->completed || t->ownedBySequence);
  return n;
}

// ---------------------------------------------------------------------------------------------
// Factories
// ---------------------------------------------------------------------------------------------

namespace tweens {
namespace {
// Registers the tween at once, so it runs even if the caller drops the handle. Ease and delay can
// still be chained on before the next Update.
Tween Make(const Lifetime& owner, float duration, std::function<void()> startup, std::function<void(float)> apply) {
  auto c = std::make_shared<TweenCore>();
  c->link = owner.Token();
  c->duration = std::max(0.f, duration);
  c->startup = std::move(startup);
  c->apply = std::move(apply);
  Engine::Current().tweenManager().Add(c);
  return Tween(c);
}

template <class V, class Lerp>
Tween MakeValue(const Lifetime& owner, std::function<V()> get, std::function<void(V)> set, V end, float duration,
                Lerp lerp) {
  // Both lambdas need the same start value: startup writes it and apply reads it on each step.
  auto from = std::make_shared<V>();
  return Make(
      owner, duration, [from, get] { *from = get(); }, [from, set, end, lerp](float e) { set(lerp(*from, end, e)); });
}
}  // namespace

Tween ToFloat(const Lifetime& owner, std::function<float()> get, std::function<void(float)> set, float end,
              float duration) {
  return MakeValue<float>(owner, std::move(get), std::move(set), end, duration,
                          [](float a, float b, float e) { return a + (b - a) * e; });
}
Tween ToInt(const Lifetime& owner, std::function<int()> get, std::function<void(int)> set, int end, float duration) {
  return MakeValue<int>(owner, std::move(get), std::move(set), end, duration, [](int a, int b, float e) {
    // Double keeps large ints exact where float would not, and lround picks the nearest: 0 to 10
    // at 0.25 is 2.5 and gives 3.
    return static_cast<int>(std::lround(a + (b - a) * static_cast<double>(e)));
  });
}
Tween ToVec2(const Lifetime& owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
             float duration) {
  return MakeValue<Vec2>(owner, std::move(get), std::move(set), end, duration,
                         [](Vec2 a, Vec2 b, float e) { return a + (b - a) * e; });
}
Tween ToVec3(const Lifetime& owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
             float duration) {
  return MakeValue<Vec3>(owner, std::move(get), std::move(set), end, duration,
                         [](Vec3 a, Vec3 b, float e) { return a + (b - a) * e; });
}
Tween ToColor(const Lifetime& owner, std::function<Color()> get, std::function<void(Color)> set, Color end,
              float duration) {
  return MakeValue<Color>(owner, std::move(get), std::move(set), end, duration,
                          [](Color a, Color b, float e) { return Color::Lerp(a, b, e); });
}
Tween ToQuat(const Lifetime& owner, std::function<Quat()> get, std::function<void(Quat)> set, Quat end,
             float duration) {
  // Unclamped, so the Back eases can turn past the end.
  return MakeValue<Quat>(owner, std::move(get), std::move(set), end, duration,
                         [](Quat a, Quat b, float e) { return Quat::SlerpUnclamped(a, b, e); });
}

Sequence NewSequence(const Lifetime& owner) {
  auto c = std::make_shared<TweenCore>();
  c->link = owner.Token();
  c->isSequence = true;
  // Linear keeps p equal to the time since the delay, so children start and run at their own pace.
  // Fill the sequence before the next Update: while empty it has duration 0 and would complete
  // there.
  c->ease = Ease::Linear;
  Engine::Current().tweenManager().Add(c);
  return Sequence(c);
}

Tween DoMove(Transform& t, Vec3 end, float d) {
  // The link is the token of the object that holds t, and Goto tests it before it calls a lambda
  // that uses this pointer.
  Transform* tp = &t;
  return ToVec3(
      t.gameObject(), [tp] { return tp->position(); }, [tp](Vec3 v) { tp->SetPosition(v); }, end, d);
}
Tween DoLocalMove(Transform& t, Vec3 end, float d) {
  Transform* tp = &t;
  return ToVec3(
      t.gameObject(), [tp] { return tp->localPosition(); }, [tp](Vec3 v) { tp->SetLocalPosition(v); }, end, d);
}
Tween DoScale(Transform& t, Vec3 end, float d) {
  Transform* tp = &t;
  return ToVec3(
      t.gameObject(), [tp] { return tp->localScale(); }, [tp](Vec3 v) { tp->SetLocalScale(v); }, end, d);
}
// Each leg takes d, and the returned handle covers the first leg only. The second hangs on its
// onComplete, so setting OnComplete on the handle replaces it, and Kill(true) during the first leg
// starts it.
Tween DoScaleThereAndBack(Transform& t, float peak, float d, Ease there, Ease back, std::function<void()> onBack) {
  Transform* tp = &t;
  // The second leg is made only when the first ends, which only happens while t lives.
  return DoScale(t, peak, d).SetEase(there).OnComplete([tp, d, back, onBack = std::move(onBack)] {
    auto second = DoScale(*tp, 1.f, d).SetEase(back);
    if (onBack) second.OnComplete(onBack);
  });
}
Tween DoLocalRotateQuaternion(Transform& t, Quat end, float d) {
  Transform* tp = &t;
  return ToQuat(
      t.gameObject(), [tp] { return tp->localRotation(); }, [tp](Quat q) { tp->SetLocalRotation(q); }, end, d);
}
Tween DoRotate(Transform& t, Vec3 euler, float d) {
  Transform* tp = &t;
  return ToQuat(
      t.gameObject(), [tp] { return tp->rotation(); }, [tp](Quat q) { tp->SetRotation(q); }, Quat::Euler(euler), d);
}

void KillAll(bool complete) { Engine::Current().tweenManager().KillAll(complete); }
size_t ActiveCount() { return Engine::Current().tweenManager().ActiveCount(); }

}  // namespace tweens
}  // namespace eng
