/*
 * Turns the engine's raw touches and keys into a joystick vector, a drag position and key events.
 * The behaviour made in Initialize calls Check on its updates, which refreshes the joystick, then
 * the axes, then runs key handlers, so handlers read this frame's values. Joystick and axes each
 * track their own finger id, with -1 meaning none. Unloading a scene resets the tracking but keeps
 * the subscriptions.
 */
#include "framework/Systems/InputSystem/InputManager.h"

#include "engine/engine.h"
#include "engine/screen.h"
#include "framework/OrvaneCore.h"

namespace Orvane {

namespace {
const eng::InputState& In() { return eng::Engine::Current().input(); }
float Width() { return static_cast<float>(eng::Screen::width()); }
float Height() { return static_cast<float>(eng::Screen::height()); }
}  // namespace

void InputManager::Initialize() {
  InitializeFields();
  S().behaviour = OrvaneCore::InitializeManagerBehaviour<InputManagerBehaviour>();
  S().behaviour->RegisterInputManager(&Check);
  eng::Engine::Current().onSceneUnloaded.Add(&OnSceneUnload);
}

void InputManager::InitializeFields() {
  S().inputSubscribers.clear();
  // Indexing alone inserts an empty key map for the type.
  for (auto type : {KeyEventType::KeyDown, KeyEventType::KeyHold}) S().inputSubscribers[type];
  ResetFields();
}

void InputManager::ResetFields() {
  S().lastJoystickTouchFingerId = -1;
  S().lastAxesTouchFingerId = -1;
  S().currentAxesInput = S().previousAxesInput = S().joystickInput = eng::Vec2{};
}

void InputManager::OnSceneUnload() { ResetFields(); }

// --- subscriptions ---

eng::Event<>* InputManager::Find(KeyEventType type, eng::KeyCode keyCode) {
  auto t = S().inputSubscribers.find(type);
  if (t == S().inputSubscribers.end()) return nullptr;
  auto k = t->second.find(keyCode);
  return k == t->second.end() ? nullptr : &k->second;
}

// Erases a key without handlers, so the per-frame walk stops polling it. Pointers from an earlier
// Find for that key are dead afterwards.
void InputManager::DropIfEmpty(KeyEventType type, eng::KeyCode keyCode) {
  if (auto* list = Find(type, keyCode); list && list->Count() == 0) S().inputSubscribers[type].erase(keyCode);
}

void InputManager::Subscribe(KeyEventType type, eng::KeyCode keyCode, void (*subscriberAction)()) {
  if (!subscriberAction) return;
  // Indexing creates the entry on the first subscription to this key.
  S().inputSubscribers[type][keyCode].Add(subscriberAction);
}

void InputManager::Unsubscribe(KeyEventType type, eng::KeyCode keyCode, void (*subscriberAction)()) {
  if (!subscriberAction) return;
  if (auto* list = Find(type, keyCode)) {
    list->Remove(subscriberAction);
    DropIfEmpty(type, keyCode);
  }
}

void InputManager::SimulateKeyPress(KeyEventType type, eng::KeyCode keyCode) {
  if (auto* list = Find(type, keyCode)) {
    eng::Event<> snapshot = *list;  // a handler may drop the entry while the list runs
    snapshot.Raise();
  }
}

// --- queries ---

bool InputManager::IsTouching() { return In().touchCount() > 0; }

// Gives both axes as percentages of the screen: the middle is (50, 50).
eng::Vec2 InputManager::ScreenPercent(eng::Vec2 p) { return eng::Vec2{p.x / Width(), p.y / Height()} * 100.f; }

float InputManager::GetCenteredHorizontalAxisValue() {
  // Maps the screen's width to -1..1: a touch at a quarter of it gives 2 * 0.25 - 1 = -0.5.
  // Without a touch the result is 0, the same as a touch in the centre.
  return IsTouching() ? 2 * (In().GetTouch(0).position.x / Width()) - 1 : 0.f;
}

float InputManager::GetCenteredVerticalAxisValue() {
  return IsTouching() ? 2 * (In().GetTouch(0).position.y / Height()) - 1 : 0.f;
}

eng::Vec2 InputManager::GetScreenTouchPosition() {
  return IsTouching() ? ScreenPercent(In().GetTouch(0).position) : eng::Vec2{};
}

// --- per frame ---

void InputManager::Check() {
  CheckJoystickInput();
  CheckAxesInput();
  CheckActionsList();
}

void InputManager::CheckJoystickInput() {
  // Cleared first, so every early return below leaves the stick at rest.
  S().joystickInput = {};
  const auto& in = In();
  if (in.touchCount() == 0) {
    S().lastJoystickTouchFingerId = -1;  // nobody is touching: no finger can still be tracked
    return;
  }
  // The first frame of a touch only records the finger and its starting point; deflection is
  // measured from there on later frames.
  if (S().lastJoystickTouchFingerId == -1) {
    S().touch = in.GetTouch(0);
    S().lastJoystickTouchFingerId = S().touch.fingerId;
    S().touchStartPosition = S().touch.position;
    return;
  }
  // Looked up by finger id because the tracked finger need not stay at index 0.
  for (const auto& t : in.touches())
    if (t.fingerId == S().lastJoystickTouchFingerId) S().touch = t;
  if (S().touch.phase == eng::TouchPhase::Ended || S().touch.phase == eng::TouchPhase::Canceled) {
    S().lastJoystickTouchFingerId = -1;
    return;
  }
  const float w = Width(), h = Height();
  // Both axes end up in units of screen height, so equal finger travel gives equal deflection. At
  // 1920x1080, 108 pixels sideways is 108 / 1920 * (1920 / 1080) = 0.1, the same as 108 pixels up.
  eng::Vec2 d{(S().touch.position.x - S().touchStartPosition.x) / w * (w / h),
              (S().touch.position.y - S().touchStartPosition.y) / h};
  // Shortens the vector without turning it, so diagonals get no extra reach.
  if (d.Length() > MaxJoystickDeflection) d = d.Normalized() * MaxJoystickDeflection;
  S().joystickInput = d;
}

void InputManager::CheckAxesInput() {
  // Must come before any update below: the difference between current and previous is this frame's
  // drag. With no touch, or a finger that rests, the two end up equal and the drag is zero.
  S().previousAxesInput = S().currentAxesInput;
  const auto& in = In();
  if (in.touchCount() == 0) {
    S().lastAxesTouchFingerId = -1;  // the next touch starts a new drag
    return;
  }
  const eng::Touch& first = in.GetTouch(0);
  const eng::Vec2 pos = ScreenPercent(first.position);
  // A different finger sets both values to its own position, so switching fingers causes no jump.
  if (first.fingerId != S().lastAxesTouchFingerId) {
    S().lastAxesTouchFingerId = first.fingerId;
    S().currentAxesInput = S().previousAxesInput = pos;
  }
  switch (first.phase) {
    // Only current moves: going from 40 to 45 percent leaves previous at 40, a drag of 5.
    case eng::TouchPhase::Moved: S().currentAxesInput = pos; break;
    case eng::TouchPhase::Began: S().currentAxesInput = S().previousAxesInput = pos; break;
    default: break;
  }
}

void InputManager::CheckActionsList() {
  // Collect first, call after the walk: handlers may change the subscriptions freely.
  std::vector<eng::Event<>> collected;
  const auto& in = In();
  for (auto& [type, keys] : S().inputSubscribers) {
    for (auto& [key, list] : keys) {
      // KeyDown asks for the press itself, the other type for the key being held.
      const bool fired = type == KeyEventType::KeyDown ? in.GetKeyDown(key) : in.GetKey(key);
      if (fired) collected.push_back(list);
    }
  }
  for (auto& list : collected) list.Raise();
}

}  // namespace Orvane
