// The routine scheduler of one engine, owned by it as the tween manager is: it holds every
// started routine, resumes those whose wait is over in the frame's routine phase, and stops a
// component's routines when the component is destroyed or its object deactivated.
#pragma once
#include <memory>
#include <vector>

#include "engine/routine.h"

namespace eng {

class Component;
class Object;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();  // frees every routine's frame
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Starts a routine owned by owner and runs it to its first wait; refused (logged, an empty
  // handle) when owner is destroyed or its object inactive.
  RoutineHandle Start(Component& owner, Routine routine);
  void StopOwnedBy(const Component& owner);
  void StopOf(const Object& obj);  // every routine owned by obj's components
  // The routine phase: resumes, in start order, every routine (started before this call) whose
  // wait is over; routines whose owner is gone or inactive are stopped instead. Seconds waits
  // count down from the frame after they began.
  void Run(long long frame, float deltaTime, float unscaledDeltaTime);
  void Clear();  // stops and frees every routine (engine teardown)

 private:
  std::vector<std::shared_ptr<RoutineState>> routines_;
};

}  // namespace eng
