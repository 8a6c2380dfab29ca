#include "engine/input.h"

namespace eng {

void InputState::PointerDown(Vec2 p) {
  pointer_ = p;
  pointerDownThisFrame_ = true;
  pointerHeld_ = true;
  touches_ = {Touch{0, p, TouchPhase::Began}};
}
void InputState::PointerUp(Vec2 p) {
  pointer_ = p;
  pointerHeld_ = false;
  for (auto& t : touches_) t.phase = TouchPhase::Ended;
}
void InputState::PointerMove(Vec2 p) {
  pointer_ = p;
  for (auto& t : touches_)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      t.position = p;
      t.phase = TouchPhase::Moved;
    }
}
void InputState::KeyDown(KeyCode k) {
  if (!keysHeld_.count(k)) keysDown_.insert(k);
  keysHeld_.insert(k);
}
void InputState::KeyUp(KeyCode k) { keysHeld_.erase(k); }

void InputState::EndFrame() {
  pointerDownThisFrame_ = false;
  keysDown_.clear();
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;
}

}  // namespace eng
