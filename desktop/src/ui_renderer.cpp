/*
 * Paints a list of UI items in the order given, turning sprite names into vector shapes and
 * strings into cached text textures. For each item Draw builds a Frame from the corners, sets the
 * clipping through ApplyClips, then calls DrawSprite or DrawText. Shapes are laid out as shares of
 * the frame, measured from its lower left corner along its own axes, so they scale with the item.
 * current_ and clipped_ remember the clips last given to the painter, to avoid setting them again
 * for neighbouring items.
 */
#include "desktop/ui_renderer.h"

#include <algorithm>
#include <cmath>

namespace ringmerge::desktop {

using eng::Color;
using eng::Vec2;

namespace {

constexpr float kPi = 3.14159265f;

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color Shade(Color c, float share) { return {c.r * share, c.g * share, c.b * share, c.a}; }
// Replaces the alpha, where Times multiplies it and Shade leaves it alone.
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// The part of a convex polygon on the side of a line where dot(p - origin, normal) >= 0.
std::vector<Vec2> ClipHalfPlane(const std::vector<Vec2>& poly, Vec2 origin, Vec2 normal) {
  // Walks the edges in order, keeping corners on the inner side and adding a point where an edge
  // crosses the line, so the result stays convex and in the same order. An empty polygon never
  // enters the loop, and its result is empty too.
  std::vector<Vec2> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const float da = Vec2::Dot(a - origin, normal), db = Vec2::Dot(b - origin, normal);
    if (da >= 0) out.push_back(a);
    // The signs differ here, so da - db cannot be zero. With da = 3 and db = -1 the crossing lies
    // 0.75 of the way from a to b.
    if ((da >= 0) != (db >= 0)) out.push_back(Vec2::Lerp(a, b, da / (da - db)));
  }
  return out;
}

// Order counts and bounds must match exactly. A false difference costs only setting the same clips
// again.
bool SameClips(const std::vector<eng::UiClip>& a, const std::vector<eng::UiClip>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].shape != b[i].shape || a[i].invert != b[i].invert || !(a[i].bounds == b[i].bounds)) return false;
  return true;
}

float Corner(const Frame& f, float share) { return std::min(f.width, f.height) * share; }

// A button face: a darker lip below, the face, a soft highlight on its upper half.
void ButtonShape(const Frame& f, float radius, Color tint, Painter& p) {
  // At a height of 100 the lip is 7, the face 93 and the highlight about 39 high.
  const float lip = f.height * 0.07f;
  p.RoundedRect(f, radius, Shade(tint, 0.68f));
  const Frame face = f.Inset(0, lip, 0, 0);
  p.RoundedRect(face, radius, tint);
  const Frame shine = face.Inset(face.height * 0.08f, face.height * 0.5f, face.height * 0.08f, face.height * 0.08f);
  // The highlight is much lower than the face, so its radius is capped at half its own height; the
  // round play button would otherwise pass in a larger one.
  p.RoundedRect(shine, std::min(radius, shine.height / 2), {1, 1, 1, 0.13f * tint.a});
}

// Eight teeth 45 degrees apart, a disc over their inner ends, and a hole that is painted, not cut:
// hole must be the colour of what lies behind the gear.
void Gear(const Frame& f, Color ink, Color hole, Painter& p) {
  const Vec2 c = f.At(f.width / 2, f.height / 2);
  const float r = std::min(f.width, f.height) / 2;
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 8.f;
    const Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
    // Teeth start at 0.3 of the radius, well under the disc of 0.42, so no gap shows between them.
    const Vec2 inner = c + d * (r * 0.3f), outer = c + d * (r * 0.56f);
    const float hw = r * 0.1f;
    p.Quad(inner - n * hw, outer - n * hw, outer + n * hw, inner + n * hw, ink);
  }
  p.Circle(c, r * 0.42f, ink);
  p.Circle(c, r * 0.17f, hole);
}

void House(const Frame& f, Color ink, Color door, Painter& p) {
  const float w = f.width, h = f.height;
  // The roof's base at 0.52 lies below the walls' top at 0.53, and the overlap hides any seam
  // between the two.
  p.Triangle(f.At(w * 0.22f, h * 0.52f), f.At(w * 0.78f, h * 0.52f), f.At(w * 0.5f, h * 0.78f), ink);
  p.Quad(f.At(w * 0.3f, h * 0.24f), f.At(w * 0.7f, h * 0.24f), f.At(w * 0.7f, h * 0.53f), f.At(w * 0.3f, h * 0.53f),
         ink);
  p.Quad(f.At(w * 0.44f, h * 0.24f), f.At(w * 0.56f, h * 0.24f), f.At(w * 0.56f, h * 0.4f), f.At(w * 0.44f, h * 0.4f),
         door);
}

// Three rising bars on a base line.
void Bars(const Frame& f, Color ink, Painter& p) {
  const float w = f.width, h = f.height;
  const float heights[] = {0.22f, 0.36f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    // The bars start at 0.29, 0.445 and 0.6 of the width; each is 0.11 wide, which leaves gaps of
    // 0.045.
    const float x = w * (0.29f + 0.155f * static_cast<float>(i));
    p.Quad(f.At(x, h * 0.3f), f.At(x + w * 0.11f, h * 0.3f), f.At(x + w * 0.11f, h * (0.3f + heights[i])),
           f.At(x, h * (0.3f + heights[i])), ink);
  }
  p.Quad(f.At(w * 0.25f, h * 0.25f), f.At(w * 0.75f, h * 0.25f), f.At(w * 0.75f, h * 0.29f), f.At(w * 0.25f, h * 0.29f),
         ink);
}

void Phone(const Frame& f, Color ink, Color screen, Painter& p) {
  const float w = f.width, h = f.height, s = std::min(w, h);
  // Leaves a body 0.26 of the width and 0.56 of the height, centred in the frame.
  Frame body = f.Inset(w * 0.37f, h * 0.22f, w * 0.37f, h * 0.22f);
  p.RoundedRect(body, s * 0.05f, ink);
  p.RoundedRect(body.Inset(s * 0.04f, s * 0.08f, s * 0.04f, s * 0.06f), s * 0.02f, screen);
  const float lw = s * 0.05f;
  // Two strokes on each side, at 0.23, 0.31, 0.69 and 0.77 of the width, clear of the body that
  // ends at 0.37 and 0.63.
  for (float side : {-1.f, 1.f})
    for (float off : {0.19f, 0.27f}) {
      const float x = w * 0.5f + side * w * off;
      p.Line(f.At(x, h * 0.38f), f.At(x, h * 0.62f), lw, ink);
    }
}

// A loudspeaker with two sound waves.
void Speaker(const Frame& f, Color ink, Painter& p) {
  const float s = std::min(f.width, f.height);
  const Vec2 c = f.At(f.width / 2, f.height / 2);
  // Offsets from the centre use the shorter side on both axes, so the icon keeps its proportions
  // in an oblong frame and turns with it.
  auto at = [&](float x, float y) { return c + f.ex * (s * x) + f.ey * (s * y); };
  p.ConvexPolygon({at(-0.24f, -0.08f), at(-0.13f, -0.08f), at(-0.13f, 0.08f), at(-0.24f, 0.08f)}, ink);
  p.ConvexPolygon({at(-0.13f, -0.08f), at(0.02f, -0.2f), at(0.02f, 0.2f), at(-0.13f, 0.08f)}, ink);
  for (float r : {0.12f, 0.22f}) {
    std::vector<Vec2> arc;
    // Thirteen points from -0.8 to 0.8 radians, about 46 degrees either way, bulging away from the
    // cone.
    for (int i = -6; i <= 6; ++i) {
      const float a = 0.8f * static_cast<float>(i) / 6.f;
      arc.push_back(at(0.04f + r * std::cos(a), r * std::sin(a)));
    }
    p.Polyline(arc, s * 0.045f, ink, false);
  }
}

// Takes the axes from the caller so that the mark tilts with the card it sits on. The stroke goes
// from the left end down to the low point, then up to the right.
void Tick(Vec2 centre, float size, Color ink, Painter& p, Vec2 ex, Vec2 ey) {
  const float lw = size * 0.22f;
  const Vec2 a = centre + ex * (-size * 0.4f) + ey * (size * 0.02f);
  const Vec2 b = centre + ex * (-size * 0.1f) + ey * (-size * 0.28f);
  const Vec2 c = centre + ex * (size * 0.42f) + ey * (size * 0.32f);
  p.Polyline({a, b, c}, lw, ink, false);
}

void Art(const eng::SpriteArt& art, const Frame& f, Color tint, Painter& p) {
  const auto& colors = art.stripes;
  const float radius = Corner(f, 0.12f);
  const std::vector<Vec2> shape = Painter::RoundedRectPoints(f, radius);
  // Without colours the card is one plain fill, with neither shadow nor tick.
  if (colors.empty()) {
    p.ConvexPolygon(shape, tint);
    return;
  }
  // Five vertical stripes spread over the pack's colours.
  constexpr int kStripes = 5;
  for (int i = 0; i < kStripes; ++i) {
    // Spreads any number of colours over five stripes without leaving the list: two colours give 0
    // 0 0 1 1, three give 0 0 1 1 2, and seven give 0 1 2 4 5.
    const size_t idx = static_cast<size_t>(i) * colors.size() / kStripes;
    const float x0 = f.width * static_cast<float>(i) / kStripes, x1 = f.width * static_cast<float>(i + 1) / kStripes;
    // Each band is cut from the full rounded shape, first at its left edge and then at its right,
    // so the outer bands keep the rounded corners.
    std::vector<Vec2> band = ClipHalfPlane(shape, f.At(x0, 0), f.ex);
    band = ClipHalfPlane(band, f.At(x1, 0), f.ex * -1.f);
    p.ConvexPolygon(band, Times(colors[idx], tint));
  }
  // A shadow over the lower part keeps the pack's name readable.
  std::vector<Vec2> foot = ClipHalfPlane(shape, f.At(0, f.height * 0.3f), f.ey * -1.f);
  p.ConvexPolygon(foot, {0, 0, 0, 0.35f * tint.a});
  if (art.ticked) {
    const float s = std::min(f.width, f.height);
    // The disc's centre is 0.16 from the top and right edges and its radius is 0.11, which leaves
    // a margin of 0.05 of the shorter side.
    const Vec2 c = f.At(f.width - s * 0.16f, f.height - s * 0.16f);
    p.Circle(c, s * 0.11f, WithAlpha({1, 1, 1, 1}, 0.95f * tint.a));
    Tick(c, s * 0.13f, {0.2f, 0.7f, 0.35f, tint.a}, p, f.ex, f.ey);
  }
}

}  // namespace

// Picks the drawing by name. Art, when given, wins over the name; an empty name is a plain
// rectangle and an unknown one a rounded rectangle, so neither goes undrawn. The tint's alpha
// scales every part, so that a sprite fades as a whole.
void UiRenderer::DrawSprite(const std::string& sprite, const Frame& f, Color tint, Painter& p,
                            const eng::SpriteArt* art) {
  if (f.width <= 0.5f || f.height <= 0.5f || tint.a <= 0) return;
  const float s = std::min(f.width, f.height);
  if (art) {
    Art(*art, f, tint, p);
  } else if (sprite.empty()) {
    p.Quad(f.At(0, 0), f.At(f.width, 0), f.At(f.width, f.height), f.At(0, f.height), tint);
  } else if (sprite == "button") {
    ButtonShape(f, Corner(f, 0.3f), tint, p);
  } else if (sprite == "button-play") {
    // A radius of half the shorter side makes the ends fully round.
    ButtonShape(f, s / 2, tint, p);
  } else if (sprite == "panel") {
    // The second limit takes over on nearly square panels: 100 by 100 gets 4.5, while 100 by 200
    // gets 6.
    const float r = std::min(Corner(f, 0.06f), 0.045f * std::max(f.width, f.height));
    p.RoundedRect(f, r, tint);
    p.RoundedRectOutline(f, r, std::max(1.f, s * 0.004f), {1, 1, 1, 0.06f * tint.a});
  } else if (sprite == "badge") {
    p.RoundedRect(f, s / 2, tint);
  } else if (sprite == "coin") {
    const Vec2 c = f.At(f.width / 2, f.height / 2);
    p.Circle(c, s / 2, Shade(tint, 0.72f));
    // The face sits slightly above the darker disc, so more of the rim shows below it.
    p.Circle(c + f.ey * (s * 0.03f), s * 0.4f, tint);
    p.Circle(c + f.ex * (-s * 0.12f) + f.ey * (s * 0.14f), s * 0.1f, {1, 1, 1, 0.45f * tint.a});
  } else if (sprite == "icon-settings" || sprite == "icon-home" || sprite == "icon-vibration" ||
             sprite == "icon-stats" || sprite == "icon-sound") {
    const Vec2 c = f.At(f.width / 2, f.height / 2);
    // The darker rim sits lower but stays inside the frame: a drawer that masks the button at
    // its edge shows nothing of it.
    p.Circle(c - f.ey * (s * 0.03f), s * 0.47f, Shade(tint, 0.68f));
    // Raised against the rim: 0.07 of the size is left showing at the bottom and none at the top.
    p.Circle(c + f.ey * (s * 0.02f), s * 0.45f, tint);
    const Color ink{1, 1, 1, tint.a};
    // The button's own tint goes in as the second colour, so holes, door and screen look cut
    // through to the face.
    if (sprite == "icon-settings") Gear(f, ink, tint, p);
    else if (sprite == "icon-home") House(f, ink, tint, p);
    else if (sprite == "icon-stats") Bars(f, ink, p);
    else if (sprite == "icon-sound") Speaker(f, ink, p);
    else Phone(f, ink, tint, p);
  } else if (sprite == "icon-cross") {
    const float lw = s * 0.12f;
    p.Line(f.At(f.width * 0.22f, f.height * 0.22f), f.At(f.width * 0.78f, f.height * 0.78f), lw, tint);
    p.Line(f.At(f.width * 0.22f, f.height * 0.78f), f.At(f.width * 0.78f, f.height * 0.22f), lw, tint);
  } else if (sprite == "selected") {
    p.RoundedRectOutline(f, Corner(f, 0.12f), std::max(2.f, s * 0.035f), tint);
  } else if (sprite == "locked") {
    // A pack still to come: an opaque card (nothing of the card below shows through) with a
    // faint outline and three dots.
    p.RoundedRect(f, Corner(f, 0.12f), {0.15f, 0.16f, 0.22f, tint.a});
    p.RoundedRectOutline(f, Corner(f, 0.12f), std::max(1.f, s * 0.012f), {1, 1, 1, 0.12f * tint.a});
    for (int i = -1; i <= 1; ++i)
      p.Circle(f.At(f.width / 2 + static_cast<float>(i) * s * 0.14f, f.height * 0.56f), s * 0.045f,
               {1, 1, 1, 0.45f * tint.a});
  } else if (sprite == "block") {
    // Only the tint's alpha is used; the dark colour is fixed.
    p.RoundedRect(f, Corner(f, 0.12f), {0.03f, 0.03f, 0.06f, 0.62f * tint.a});
  } else if (sprite == "slice") {
    // A slice of the outer ring, as the board draws it: an annular sector 40 degrees wide whose
    // outer arc touches the top of the frame and whose corners touch its sides.
    constexpr float kHalf = 20.f * kPi / 180.f;
    // The outer corners are a chord as wide as the frame: a width of 100 gives a radius of about
    // 146.
    const float outer = f.width / (2 * std::sin(kHalf));
    // Dividing by the cosine places the inner corners, not the middle of the inner arc, 2 percent
    // of the height above the frame's bottom. For 100 by 50 that is about 103. A very tall frame
    // would give a negative radius, so it stops at 0 and the slice becomes a wedge.
    const float inner = std::max(0.f, (outer - f.height * 0.98f) / std::cos(kHalf));
    const Vec2 centre = f.At(f.width / 2, f.height - outer);
    auto at = [&](float radius, float a) {
      return centre + f.ex * (radius * std::sin(a)) + f.ey * (radius * std::cos(a));
    };
    constexpr int kSteps = 16;
    for (int i = 0; i < kSteps; ++i) {
      // Steps of 2.5 degrees; each quad starts at the angle where the last one ended.
      const float a0 = -kHalf + 2 * kHalf * static_cast<float>(i) / kSteps;
      const float a1 = -kHalf + 2 * kHalf * static_cast<float>(i + 1) / kSteps;
      p.Quad(at(inner, a0), at(outer, a0), at(outer, a1), at(inner, a1), tint);
    }
  } else if (sprite == "pack") {
    p.RoundedRect(f, Corner(f, 0.12f), Times({0.3f, 0.32f, 0.42f, 1}, tint));
  } else {
    p.RoundedRect(f, Corner(f, 0.15f), tint);
  }
}

void UiRenderer::DrawText(const std::string& text, float pixels, eng::TextAnchor alignment, const Frame& f, Color color,
                          float widthScale, Painter& painter, TextCache& cache) {
  const TextTexture* tex = cache.Get(text, pixels);
  if (!tex) return;
  // Stretches the texture from its stepped size to the exact one.
  const float k = pixels / static_cast<float>(tex->pixelSize);
  const float w = static_cast<float>(tex->width) * k * widthScale, h = static_cast<float>(tex->height) * k;
  const int a = static_cast<int>(alignment);
  // The value counts along rows of three: 5 is column 2, row 1, right and middle.
  const int column = a % 3, row = a / 3;  // column: left, centre, right; row: upper, middle, lower
  // Text wider than its frame gets a negative offset when centred and so sticks out equally on
  // both sides.
  const float x = column == 0 ? 0 : column == 1 ? (f.width - w) / 2 : f.width - w;
  // The frame's height is measured upwards, so upper text has the largest offset and lower text
  // has 0.
  const float y = row == 0 ? f.height - h : row == 1 ? (f.height - h) / 2 : 0;
  // Copying the frame keeps its axes, so the text tilts with the item.
  Frame t = f;
  t.origin = f.At(x, y);
  t.width = w;
  t.height = h;
  painter.Texture(tex->texture, tex->uv, t, color);
}

void UiRenderer::ApplyClips(const std::vector<eng::UiClip>& clips, Painter& painter) {
  if (clipped_ && SameClips(clips, current_)) return;
  current_ = clips;
  clipped_ = true;
  // With no clip that counts, these stay empty and the calls at the end lift any clipping left
  // from the item before.
  std::optional<eng::Rect> rect;
  std::vector<Vec2> ellipse;
  for (const eng::UiClip& c : clips) {
    if (c.invert) continue;  // keeping the outside of a shape is not clipped
    if (!rect) {
      rect = c.bounds;
    } else {
      const float x0 = std::max(rect->x, c.bounds.x), y0 = std::max(rect->y, c.bounds.y);
      const float x1 = std::min(rect->x + rect->width, c.bounds.x + c.bounds.width);
      const float y1 = std::min(rect->y + rect->height, c.bounds.y + c.bounds.height);
      // Overlap of the two boxes: 0 to 100 and 60 to 180 leave 60 to 100. Boxes that do not meet
      // get size 0 instead of a negative one.
      rect = eng::Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    if (c.shape == eng::MaskShape::Ellipse) {
      ellipse.clear();
      const Vec2 centre = c.bounds.center();
      constexpr int kSides = 48;
      // 48 corners, 7.5 degrees apart, stand in for the curve.
      for (int i = 0; i < kSides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kSides;
        ellipse.push_back({centre.x + c.bounds.width / 2 * std::cos(a), centre.y + c.bounds.height / 2 * std::sin(a)});
      }
    }
  }
  painter.SetClipRect(rect);
  painter.SetClipPolygon(std::move(ellipse));
}

void UiRenderer::Draw(const std::vector<eng::UiDrawItem>& items, Painter& painter, TextCache* text) {
  // The last call ended by lifting the painter's clipping while current_ kept its old value.
  // Without this reset, a first item with those same clips would be drawn unclipped.
  clipped_ = false;
  for (const eng::UiDrawItem& item : items) {
    const Frame f = Frame::FromCorners(item.corners);
    if (f.width <= 0.5f || f.height <= 0.5f) continue;  // scaled away
    ApplyClips(item.clips, painter);
    if (item.kind == eng::GraphicKind::Image) {
      DrawSprite(item.sprite, f, item.color, painter, item.art);
    } else if (text) {
      // Without a text cache, images are still drawn and texts are left out.
      float widthScale = 1;
      if (item.graphic) {
        const eng::Vec3 s = item.graphic->transform().lossyScale();
        // Squeezes or widens text whose object is scaled unevenly: scales of 0.5 and 1 halve its
        // width and keep its height. A vertical scale near zero leaves the factor at 1 rather than
        // dividing by it.
        if (std::fabs(s.y) > 1e-6f) widthScale = std::fabs(s.x / s.y);
      }
      DrawText(item.text, item.fontPixels, item.alignment, f, item.color, widthScale, painter, *text);
    }
  }
  // Lifts the clipping, so that whatever is painted next is not cut by the last item's masks.
  painter.SetClipRect(std::nullopt);
  painter.SetClipPolygon({});
}

}  // namespace ringmerge::desktop
