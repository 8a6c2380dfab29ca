// A numbered piece: a value exponent v shown as 2^v in the selected pack's colour for v.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/render.h"
#include "engine/tween.h"
#include "game/Game/IMergeable.h"

namespace ringmerge {

class BlendSlice;

class UpgradableObject : public eng::Component, public IMergeable {
 public:
  eng::Ref<BlendSlice> blendSlice;  // the visual; receives the piece colour
  eng::Ref<eng::TextMesh> text;     // shows the number
  float height = 1;                 // own vertical scale at creation
  int _value = 1;                   // the value exponent

  int Value() const { return _value; }
  void SetValue(int v);  // stores, then label and colour over 0.5 s

  void Awake() override { CreationHandler(); }
  virtual void CreationHandler();
  bool Upgrade(int value) override;  // the merge step: true when value equals v

  void UpdateText(bool immediately);
  void UpdateColor();

  // 2^v as a 32-bit int (saturating); "16k" style above 10000.
  static int Pow2(int v);
  static std::string Label(int v);

 protected:
  eng::ScopedConnections connections_;  // disconnected with this component

 private:
  void Paint(bool immediately);  // the piece's colour and its number's, at once or over 0.5 s
  eng::Tween labelTween_;
};

}  // namespace ringmerge
