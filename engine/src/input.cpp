/*
 * Turns pointer and key events into per-frame state, telling one process-wide tap of an event
 * before the state changes. One-frame facts (pointer down, keys down, ended or canceled touches)
 * last until EndFrame, so it has to run after the frame's readers. While paused, events are
 * dropped before they reach the tap or the state.
 */
#include "engine/input.h"

namespace eng {
namespace {
std::function<void(const InputRecord&)>& Tap() {
  static std::function<void(const InputRecord&)> tap;
  return tap;
}
using Kind = InputRecord::Kind;
}  // namespace

void SetInputTap(std::function<void(const InputRecord&)> tap) { Tap() = std::move(tap); }
void TapInput(const InputRecord& record) {
  if (Tap()) Tap()(record);
}

void InputState::SetPaused(bool paused) {
  if (paused && !paused_) {
    // What was held when the application went away is let go, as a phone cancels its touches.
    pointerDownThisFrame_ = false;
    pointerHeld_ = false;
    keysDown_.clear();
    keysHeld_.clear();
    for (auto& t : touches_) t.phase = TouchPhase::Canceled;
  }
  paused_ = paused;
}

void InputState::PointerDown(Vec2 p) {
  if (paused_) return;
  TapInput({Kind::PointerDown, p});
  pointer_ = p;
  pointerDownThisFrame_ = true;
  pointerHeld_ = true;
  // A new press replaces the whole touch list, even a touch that ended this frame.
  touches_ = {Touch{0, p, TouchPhase::Began}};
}
void InputState::PointerUp(Vec2 p) {
  if (paused_) return;
  // A release where nothing is held, at the same point, changes nothing and is not told.
  if (pointerHeld_ || !(pointer_ == p) || !touches_.empty()) TapInput({Kind::PointerUp, p});
  pointer_ = p;
  pointerHeld_ = false;
  for (auto& t : touches_) t.phase = TouchPhase::Ended;
}
void InputState::PointerMove(Vec2 p) {
  if (paused_) return;
  TapInput({Kind::PointerMove, p});
  pointer_ = p;
  for (auto& t : touches_)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      t.position = p;
      t.phase = TouchPhase::Moved;
    }
}
void InputState::KeyDown(KeyCode k) {
  if (paused_) return;
  TapInput({Kind::KeyDown, {}, k});
  // A repeated KeyDown for a held key is no new press.
  if (!keysHeld_.count(k)) keysDown_.insert(k);
  keysHeld_.insert(k);
}
void InputState::KeyUp(KeyCode k) {
  if (paused_) return;
  TapInput({Kind::KeyUp, {}, k});
  // keysDown_ stays, so a press and release within one frame is still seen.
  keysHeld_.erase(k);
}

void InputState::EndFrame() {
  pointerDownThisFrame_ = false;
  keysDown_.clear();
  // Runs before the loop below, which would revive finished touches as Stationary.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;
}

}  // namespace eng
