/*
 * Keeps a piece's number as an exponent: the label shows 2 to the power of _value, and a merge
 * raises _value by one. Changes made here pass through UpdateText, which sets the label and has
 * Paint recolour piece and number. CreationHandler has to run before Upgrade, which builds on the
 * height recorded there.
 */
#include "game/Game/UpgradableObject.h"

#include <climits>
#include <cmath>

#include "engine/random.h"
#include "game/Game/BlendSlice.h"
#include "game/Game/Cylinder.h"
#include "game/Managers/ColorManager.h"
#include "game/Managers/ScoreManager.h"
#include "game/Managers/StatsManager.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

int UpgradableObject::Pow2(int v) {
  // Worked out as a double so the limit is tested before the cast: 30 gives 1073741824, while 31
  // would exceed an int and gives INT_MAX.
  double n = std::pow(2.0, static_cast<double>(v));
  if (n >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(n);
}

std::string UpgradableObject::Label(int v) {
  int n = Pow2(v);
  // 13 shows 8192 in full; 14 is 16384 and shows 16k.
  if (n > 10000) return std::to_string(n / 1000) + "k";
  return std::to_string(n);
}

void UpgradableObject::SetValue(int v) {
  _value = v;
  UpdateText(false);
}

void UpgradableObject::CreationHandler() {
  height = transform().localScale().y;
  int c = Cylinder::cylinderValue();
  int top = std::min(c - 1, 7);
  // A low cylinder leaves nothing to draw from: at 2, top is 1 and the piece starts at 1.
  _value = top <= 1 ? 1 : eng::Random::Range(1, top);
  UpdateText(true);
  connections_ += notices::ButtonElement::OnClickAction.Add(this, &UpgradableObject::UpdateColor);
}

void UpgradableObject::UpdateText(bool immediately) {
  if (text) text->text = Label(_value);
  Paint(immediately);
}

void UpgradableObject::UpdateColor() { Paint(false); }

void UpgradableObject::Paint(bool immediately) {
  if (blendSlice) blendSlice->SetColor(ColorManager::PieceColor(_value), immediately);
  // The number turns with its piece, over the same time, so it stays readable on it.
  labelTween_.Kill(false);
  eng::TextMesh* label = text.get();
  if (!label) return;
  const eng::Color ink = ColorManager::LabelColor(_value);
  if (immediately) {
    label->color = ink;
    return;
  }
  // The tween can outlive the label, so both callbacks test this reference before using it.
  eng::Ref<eng::TextMesh> ref = text;
  labelTween_ = eng::tweens::ToColor(
      *this, [ref] { return ref ? ref->color : eng::Color::White(); },
      [ref](eng::Color c) {
        if (ref) ref->color = c;
      },
      ink, 0.5f);
}

bool UpgradableObject::Upgrade(int value) {
  // A piece being absorbed holds -1: it neither takes in nor is taken in, also by another
  // piece being absorbed.
  if (value < 0 || value != _value) return false;
  eng::Transform* parent = transform().parent();
  float s = parent ? parent->localScale().y : 1.f;
  if (s == 0) s = 1;
  // Uses the value before the merge: two 3s with height 1 under a parent scale of 2 give 0.0045 +
  // 0.5.
  transform().SetLocalScale({1, static_cast<float>(value) * 0.0015f + height / s, 1});
  ++_value;
  UpdateText(false);
  notices::CurrencyAnimation::lastShownValue += static_cast<float>(_value);
  ScoreManager::SetCurrentScore(Pow2(_value));
  StatsManager::Merged(_value);
  return true;
}

}  // namespace ringmerge
