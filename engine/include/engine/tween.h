// Value tweens and sequences.
//
// A tween moves one value from where it is when the tween starts (after its delay) to an end
// value over a duration, through an easing curve, on scaled frame time (or unscaled, if asked).
// Every tween has an owner, an engine object given when it is made, and dies with it, silently:
// no update, no completion. Helpers for transforms are owned by the transform's object; the
// generic value tweens and sequences take their owner as their first argument.
//
// Default ease: OutQuad for tweens, Linear for the timeline of a sequence.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/lifetime.h"
#include "engine/math.h"

namespace eng {

class Transform;
class Engine;

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InBack,
  OutBack,
  InOutBack,
};
constexpr Ease kDefaultEase = Ease::OutQuad;

float EaseValue(Ease ease, float t);  // t in [0, 1]; back curves overshoot outside [0, 1]

struct TweenCore;

// Handle of a tween (or a sequence). A default handle is empty; every operation on an empty or
// finished handle does nothing.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenCore> c) : core_(std::move(c)) {}

  Tween& SetEase(Ease e);
  Tween& SetDelay(float seconds);
  Tween& SetUnscaled(bool unscaled = true);  // run on the unscaled clock
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);

  // Stops it; with complete=true it first jumps to the end and runs its completion.
  void Kill(bool complete = false);
  bool IsActive() const;   // created, not killed and not completed
  float Duration() const;  // without the delay
  explicit operator bool() const { return IsActive(); }
  const std::shared_ptr<TweenCore>& core() const { return core_; }

 protected:
  std::shared_ptr<TweenCore> core_;
};

// A timeline of tweens, itself a tween. A tween belongs to one sequence at most: putting it in a
// second one, or a sequence in itself, is refused with an error line.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<TweenCore> c) : Tween(std::move(c)) {}
  Sequence& Append(Tween t);            // after everything already in it
  Sequence& Insert(float at, Tween t);  // at a time, in parallel with what is there
  Sequence& Join(Tween t);              // at the start of the last appended tween
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);  // shifts everything later
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& SetEase(Ease e) {
    Tween::SetEase(e);
    return *this;
  }
  Sequence& OnComplete(std::function<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
  }
};

namespace tweens {

// Generic value tween owned by owner: get is read when the tween starts, set is called on every
// update. Whatever get and set reach must live as long as owner does.
Tween ToFloat(const Lifetime& owner, std::function<float()> get, std::function<void(float)> set, float end,
              float duration);
Tween ToInt(const Lifetime& owner, std::function<int()> get, std::function<void(int)> set, int end, float duration);
Tween ToVec2(const Lifetime& owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween ToVec3(const Lifetime& owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween ToColor(const Lifetime& owner, std::function<Color()> get, std::function<void(Color)> set, Color end,
              float duration);
Tween ToQuat(const Lifetime& owner, std::function<Quat()> get, std::function<void(Quat)> set, Quat end, float duration);
Sequence NewSequence(const Lifetime& owner);  // its tweens keep their own owners too

// Transform helpers (owned by the transform's object).
Tween DoMove(Transform& t, Vec3 endWorld, float duration);
Tween DoLocalMove(Transform& t, Vec3 endLocal, float duration);
Tween DoScale(Transform& t, Vec3 endLocal, float duration);
inline Tween DoScale(Transform& t, float end, float duration) { return DoScale(t, Vec3{end, end, end}, duration); }
// A press or pop: scale to peak with the first ease, then back to 1 with the second, each leg
// lasting duration; onBack runs when the scale is back. Returns the first leg.
Tween DoScaleThereAndBack(Transform& t, float peak, float duration, Ease there, Ease back,
                          std::function<void()> onBack = {});
Tween DoLocalRotateQuaternion(Transform& t, Quat endLocal, float duration);
Tween DoRotate(Transform& t, Vec3 endWorldEuler, float duration);  // shortest way

void KillAll(bool complete = false);  // every running tween of the engine
size_t ActiveCount();

}  // namespace tweens

// The engine's list of running tweens.
class TweenManager {
 public:
  void Add(std::shared_ptr<TweenCore> core);
  void Update(float scaledDt, float unscaledDt);
  void KillAll(bool complete);
  size_t ActiveCount() const;

 private:
  std::vector<std::shared_ptr<TweenCore>> tweens_;
};

}  // namespace eng
