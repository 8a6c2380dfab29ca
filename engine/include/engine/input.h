// Input state of one frame: the primary pointer, the touch list and the keyboard.
//
// The front-end (the window, the script driver, a test) writes the state before a frame and the
// engine clears the "this frame" flags after it.
#pragma once
#include <functional>
#include <set>
#include <vector>

#include "engine/math.h"

namespace eng {

enum class KeyCode { A, D, M, Space, Escape, Return, F1, F11, F12, BackQuote, Left, Right, Up, Down };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;  // pixels, origin bottom-left
  TouchPhase phase = TouchPhase::Began;
};

class Object;

// One input as it reached the game, for a session recorder: what the front-ends write into
// InputState, the application callbacks, and accepted button clicks (the object clicked).
struct InputRecord {
  enum class Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Pause, Focus, Click };
  Kind kind = Kind::PointerDown;
  Vec2 position;                   // pointer kinds
  KeyCode key = KeyCode::A;        // key kinds
  bool on = false;                 // Pause: paused; Focus: focused
  const Object* target = nullptr;  // Click
};
// The process's listener of every input (empty: none). Main thread only.
void SetInputTap(std::function<void(const InputRecord&)> tap);
void TapInput(const InputRecord& record);

class InputState {
 public:
  // --- written by the front-end ---
  void PointerDown(Vec2 pixels);  // primary button / first finger went down this frame
  void PointerUp(Vec2 pixels);
  void PointerMove(Vec2 pixels);
  void KeyDown(KeyCode k);
  void KeyUp(KeyCode k);
  void SetTouches(std::vector<Touch> touches) {
    if (!paused_) touches_ = std::move(touches);
  }
  void EndFrame();  // clears the per-frame flags, advances touch phases
  // While the application is paused nothing written above reaches the game (nor a recorder):
  // a phone delivers no touches to a paused app. Pausing lets go of whatever was held.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }  // clears the per-frame flags, advances touch phases

  // --- read by the game ---
  bool GetMouseButtonDown(int button) const { return button == 0 && pointerDownThisFrame_; }
  bool GetMouseButton(int button) const { return button == 0 && pointerHeld_; }
  Vec2 mousePosition() const { return pointer_; }
  bool GetKeyDown(KeyCode k) const { return keysDown_.count(k) > 0; }
  bool GetKey(KeyCode k) const { return keysHeld_.count(k) > 0; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_.at(i); }
  const std::vector<Touch>& touches() const { return touches_; }

 private:
  Vec2 pointer_;
  bool pointerDownThisFrame_ = false;
  bool pointerHeld_ = false;
  std::set<KeyCode> keysDown_, keysHeld_;
  std::vector<Touch> touches_;
  bool paused_ = false;
};

}  // namespace eng
