// The fade canvas and the three fade presets, authored in code.
//
//   Alpha Fade     0.5 s, InOutSine
//   Circle Fade    image 0.5 s OutQuad; circle 1 s InOutCubic, 200 units wide, open at scale 10
//   Diagonal Fade  0.75 s; images OutSine, squares (1600 units) InOutQuad
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "framework/OrvaneTemplates.h"
#include "framework/Systems/FadeGameSystem/AlphaFade.h"
#include "framework/Systems/FadeGameSystem/CircleFade.h"
#include "framework/Systems/FadeGameSystem/DiagonalFade.h"
#include "framework/Systems/FadeGameSystem/FadeGameManagerBehaviour.h"
#include "framework/Systems/FadeGameSystem/FadePresetPaths.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

namespace {

using eng::Color;
using eng::Object;
using eng::RectTransform;
using eng::Vec2;

const Color kCover{0.05f, 0.055f, 0.09f, 1};  // the cover colour of every preset
const Color kCoverTint{0.09f, 0.1f, 0.16f, 1};

// Makes obj's rectangle fill its parent.
RectTransform* Fill(RectTransform* rt) {
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  return rt;
}

RectTransform* Child(Object& parent, const std::string& name) {
  return eng::NewUiObject(parent.engine(), name, &parent);
}

// A full-screen image, transparent until a fade sets it.
eng::Image* Cover(Object& parent, const std::string& name, Color color) {
  RectTransform* rt = Fill(Child(parent, name));
  auto* image = rt->gameObject().AddComponent<eng::Image>();
  image->color = color;
  image->color.a = 0;
  image->raycastTarget = false;  // a transition is for the eye: taps go through to the screen below
  return image;
}

void BuildCanvas(Object& root) {
  auto* canvas = root.AddComponent<eng::Canvas>();
  canvas->sortingOrder = FadeGameManagerBehaviour::CanvasSortingOrder;
  root.AddComponent<FadeGameManagerBehaviour>();
}

void BuildAlphaFade(Object& root) {
  Fill(root.AddComponent<RectTransform>());
  auto* fade = root.AddComponent<AlphaFade>();
  fade->fadeImage = Cover(root, "Fade Image", kCover);
  fade->fadeDurationAnim = 0.5f;
  fade->fadeEase = eng::Ease::InOutSine;
}

void BuildCircleFade(Object& root) {
  Fill(root.AddComponent<RectTransform>());
  auto* fade = root.AddComponent<CircleFade>();
  eng::Image* image = Cover(root, "Fade Image", kCover);
  RectTransform* circle = Child(root, "Circle");
  circle->SetSizeDelta({200, 200});
  // The circle is a hole in the cover: the image shows outside it.
  auto* mask = image->gameObject().AddComponent<eng::SoftMask>();
  mask->shape = eng::MaskShape::Ellipse;
  mask->invert = true;
  mask->source = circle;
  mask->SetEnabled(false);
  fade->fadeImage = image;
  fade->circleTransform = circle;
  fade->softMask = mask;
  fade->circleTargetScale = 10;
  fade->fadeDurationAnim = 0.5f;
  fade->backgroundEase = eng::Ease::OutQuad;
  fade->circledEase = eng::Ease::InOutCubic;
}

// A square hidden just beyond a corner of the screen, sliding in along the diagonal.
RectTransform* Square(Object& parent, const std::string& name, Vec2 corner, float side) {
  RectTransform* rt = Child(parent, name);
  rt->SetAnchors(corner, corner);
  rt->SetPivot({1 - corner.x, 1 - corner.y});  // its inner corner sits on the screen's corner
  rt->SetSizeDelta({side, side});
  auto* image = rt->gameObject().AddComponent<eng::Image>();
  image->color = kCoverTint;
  image->raycastTarget = false;
  return rt;
}

void BuildDiagonalFade(Object& root) {
  Fill(root.AddComponent<RectTransform>());
  auto* fade = root.AddComponent<DiagonalFade>();
  fade->fadeImage1 = Cover(root, "Fade Image 1", kCover);
  fade->fadeImage2 = Cover(root, "Fade Image 2", kCoverTint);
  // Square 1 comes in from the top-right corner (it slides by -target), square 2 from the
  // bottom-left (by +target).
  fade->fadeSquare1 = Square(root, "Fade Square 1", {1, 1}, 1600);
  fade->fadeSquare2 = Square(root, "Fade Square 2", {0, 0}, 1600);
  fade->fadeDurationAnim = 0.75f;
  fade->backgroundEase = eng::Ease::OutSine;
  fade->diagonalEase = eng::Ease::InOutQuad;
}

}  // namespace

void RegisterFadeTemplates() {
  eng::Resources::RegisterTemplate(OrvaneResourcesPaths::GameFadeUI, {"Game Fade UI", &BuildCanvas});
  eng::Resources::RegisterTemplate(FadePresetPaths::AlphaFade, {"Alpha Fade", &BuildAlphaFade});
  eng::Resources::RegisterTemplate(FadePresetPaths::CircleFade, {"Circle Fade", &BuildCircleFade});
  eng::Resources::RegisterTemplate(FadePresetPaths::DiagonalFade, {"Diagonal Fade", &BuildDiagonalFade});
}

}  // namespace Orvane
