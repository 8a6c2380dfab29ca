// The framework's polling input service: a virtual joystick from the tracked touch, a per-frame
// drag delta of the first touch, key subscriptions, and stateless queries on the first touch.
//
// Positions: touches are in pixels (origin bottom-left), the screen size comes from eng::Screen.
// The joystick deflection is in screen heights (length at most 0.2), the drag delta in percent
// of the screen (0..100 on each axis).
#pragma once
#include <map>

#include "engine/event.h"
#include "engine/input.h"
#include "engine/math.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/InputSystem/InputManagerBehaviour.h"
#include "framework/Systems/InputSystem/KeyEventType.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class InputManager {
 public:
  static constexpr float MaxJoystickDeflection = 0.2f;  // screen heights

  // Launch initializer: fields, the behaviour ("Input Manager Behaviour") that runs Check every
  // frame, and the reset at every scene unload.
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{};

  static void InitializeFields();  // empty subscriptions for every event type, then ResetFields
  static void ResetFields();       // no tracked fingers, all vectors (0, 0)
  static void OnSceneUnload();     // ResetFields; subscriptions stay

  // Runs action at every event of keyCode; the same action twice runs twice. A missing action
  // is ignored. Changes made while handlers run count from the next frame.
  static void Subscribe(KeyEventType type, eng::KeyCode keyCode, void (*subscriberAction)());
  template <class T>
  static void Subscribe(KeyEventType type, eng::KeyCode keyCode, T* target, void (T::*subscriberAction)()) {
    if (!target || !subscriberAction) return;
    S().inputSubscribers[type][keyCode].Add(target, subscriberAction);
  }
  // Removes the most recently added equal action; the key's entry goes with its last action.
  static void Unsubscribe(KeyEventType type, eng::KeyCode keyCode, void (*subscriberAction)());
  template <class T>
  static void Unsubscribe(KeyEventType type, eng::KeyCode keyCode, T* target, void (T::*subscriberAction)()) {
    if (!target || !subscriberAction) return;
    if (auto* list = Find(type, keyCode)) {
      list->Remove(target, subscriberAction);
      DropIfEmpty(type, keyCode);
    }
  }
  // Runs keyCode's actions under type now, as if the key event had happened.
  static void SimulateKeyPress(KeyEventType type, eng::KeyCode keyCode);
  // Whether keyCode has a live action under type.
  static bool HasSubscribers(KeyEventType type, eng::KeyCode keyCode) {
    auto* list = Find(type, keyCode);
    return list && list->Count() > 0;
  }

  static bool IsTouching();  // at least one touch on the screen
  static eng::Vec2 GetJoystickInput() { return S().joystickInput; }
  static eng::Vec2 GetAxesDelta() { return S().currentAxesInput - S().previousAxesInput; }
  static float GetCenteredHorizontalAxisValue();  // first touch x in [-1, 1]; 0 without touch
  static float GetCenteredVerticalAxisValue();    // first touch y in [-1, 1]; 0 without touch
  static eng::Vec2 GetScreenTouchPosition();      // first touch in percent; (0, 0) without touch

  // The per-frame step: joystick, then drag delta, then key subscriptions.
  static void Check();

 private:
  static void CheckJoystickInput();
  static void CheckAxesInput();
  static void CheckActionsList();
  static eng::Event<>* Find(KeyEventType type, eng::KeyCode keyCode);
  static void DropIfEmpty(KeyEventType type, eng::KeyCode keyCode);
  static eng::Vec2 ScreenPercent(eng::Vec2 pixels);

  struct State {
    std::map<KeyEventType, std::map<eng::KeyCode, eng::Event<>>> inputSubscribers;
    eng::Vec2 currentAxesInput, previousAxesInput, joystickInput;
    int lastJoystickTouchFingerId = -1, lastAxesTouchFingerId = -1;
    eng::Vec2 touchStartPosition;
    eng::Touch touch;
    eng::Ref<InputManagerBehaviour> behaviour;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
