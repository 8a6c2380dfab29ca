/*
 * Turns shapes and textured quads into triangles, collects them in batches and replays them to SDL
 * in the order they were painted. Begin opens a frame. Untextured shapes pass through Emit, which
 * cuts them to the clip polygon, and textured quads go directly to Push, which drops what lies
 * outside the visible rectangle. A change of texture or clip rectangle closes the current batch,
 * and Flush sends the recorded commands. Callers use engine space, with y up; ToSdl flips it.
 * Without a renderer everything is still collected, and Flush discards it.
 */
#include "desktop/painter.h"

#include <algorithm>
#include <cmath>

namespace ringmerge::desktop {

using eng::Color;
using eng::Vec2;

namespace {
constexpr float kPi = 3.14159265f;

// Clamped before rounding, so a colour outside 0 to 1 cannot wrap around: 0.5 gives 128, 1.2 gives
// 255.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
// Positive when b lies counter-clockwise from a, with y up.
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// A quarter turn counter-clockwise: {1, 0} becomes {0, 1}.
Vec2 Perp(Vec2 v) { return {-v.y, v.x}; }
}  // namespace

int ArcSegments(float radius, float angle) {
  // About one segment per 4 pixels of arc, at least 2, at most 64.
  const float length = std::fabs(radius * angle);
  // A quarter turn at radius 20 is 31.4 pixels long, which gives 8 segments.
  return std::clamp(static_cast<int>(std::ceil(length / 4.f)), 2, 64);
}

// Takes the corners as bottom-left, top-left, top-right, bottom-right. The third is not read, so
// the four should form a parallelogram.
Frame Frame::FromCorners(const std::array<Vec2, 4>& c) {
  Frame f;
  f.origin = c[0];
  const Vec2 bottom = c[3] - c[0], left = c[1] - c[0];
  f.width = bottom.Length();
  f.height = left.Length();
  // A side of no length has no direction. A default axis replaces it, which avoids a division by
  // zero.
  f.ex = f.width > 1e-6f ? bottom / f.width : Vec2{1, 0};
  f.ey = f.height > 1e-6f ? left / f.height : Perp(f.ex);
  return f;
}

Frame Frame::FromRect(const eng::Rect& r) {
  Frame f;
  f.origin = r.min();
  f.ex = {1, 0};
  f.ey = {0, 1};
  f.width = r.width;
  f.height = r.height;
  return f;
}

// The origin moves along the frame's own axes, so this works on a turned frame too. Insets that
// overlap give size 0: a width of 100 less 60 on both sides is 0, not -20.
Frame Frame::Inset(float left, float bottom, float right, float top) const {
  Frame f = *this;
  f.origin = At(left, bottom);
  f.width = std::max(0.f, width - left - right);
  f.height = std::max(0.f, height - bottom - top);
  return f;
}

Painter::~Painter() = default;

// Call it right after Begin, before any shape: recorded commands hold bare texture pointers, and
// the painter's own white texture is freed here.
void Painter::UseWhite(SDL_Texture* texture, SDL_FPoint texel) {
  Close();
  white_.reset();
  whiteTried_ = true;
  shared_ = texture;
  whiteTexel_ = texel;
}

SDL_Texture* Painter::White() {
  if (shared_) return shared_;
  // One attempt only: after a failure this returns null, and SDL then fills with the vertex
  // colours alone. A missing renderer does not count as an attempt, so the texture can still be
  // made later.
  if (whiteTried_ || !renderer_) return white_.get();
  whiteTried_ = true;
  // The format, blending and filtering of the text textures (TextCache); 3 x 3 texels, not a
  // power of two, like a text texture of its own.
  constexpr int kSide = 3;
  white_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide));
  if (!white_) return nullptr;
  const Uint32 texels[kSide * kSide] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff,
                                        0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
  if (SDL_UpdateTexture(white_.get(), nullptr, texels, kSide * static_cast<int>(sizeof(Uint32))) != 0) {
    white_.reset();
    return nullptr;
  }
  SDL_SetTextureBlendMode(white_.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(white_.get(), SDL_ScaleModeLinear);
  // The centre of the middle texel, so that linear filtering meets nothing but white.
  whiteTexel_ = {0.5f, 0.5f};
  return white_.get();
}

void Painter::Begin(int width, int height) {
  // At least one pixel each way, so visible_ is not empty at the start.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  vertices_.clear();
  commands_.clear();
  batchStart_ = 0;
  batchTexture_ = nullptr;
  clipPolygon_.clear();
  // SDL keeps the clip of the previous frame, so each frame starts by lifting it.
  commands_.push_back({Command::kClip, nullptr, 0, 0, std::nullopt});
  visible_ = {0, 0, width_, height_};
  if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Painter::Close() {
  const size_t count = vertices_.size() - batchStart_;
  if (count == 0) return;
  // A batch is stored as a position and a count, not as a pointer, because vertices_ may move in
  // memory as it grows.
  commands_.push_back({Command::kDraw, batchTexture_, batchStart_, count, std::nullopt});
  batchStart_ = vertices_.size();
}

void Painter::Flush() {
  Close();
  std::optional<SDL_Rect> clip;  // the clip in force at the end, which what comes next keeps
  for (const Command& c : commands_) {
    if (c.kind == Command::kClip) clip = c.clip;
    // The loop runs on even so, to find the last clip for the command queued below.
    if (!renderer_) continue;  // painted ahead of the renderer: nothing to hand over
    if (c.kind == Command::kClip) {
      SDL_RenderSetClipRect(renderer_, c.clip ? &*c.clip : nullptr);
    } else {
      SDL_RenderGeometry(renderer_, c.texture, vertices_.data() + c.first, static_cast<int>(c.count), nullptr, 0);
    }
  }
  vertices_.clear();
  commands_.clear();
  batchStart_ = 0;
  commands_.push_back({Command::kClip, nullptr, 0, 0, clip});
}

void Painter::Into(SDL_Texture* texture) {
  // Neighbouring shapes with the same texture share one draw call. This is why filling from the
  // text atlas saves calls where shapes and texts alternate.
  if (vertices_.size() > batchStart_ && texture == batchTexture_) return;
  Close();
  batchTexture_ = texture;
}

void Painter::SetClipRect(std::optional<eng::Rect> rect) {
  // Triangles collected so far belong under the old clip, so they are closed off first.
  Close();
  if (!rect) {
    commands_.push_back({Command::kClip, nullptr, 0, 0, std::nullopt});
    visible_ = {0, 0, width_, height_};
    return;
  }
  // Engine space to SDL space: the top edge becomes the y of the SDL rectangle. A pixel is kept
  // when its centre lies strictly inside (rounding outwards, or keeping a centre on the edge,
  // shows a line of whatever rests just outside the mask).
  auto from = [](float edge) { return std::floor(edge - 0.5f) + 1; };  // first pixel boundary inside
  auto to = [](float edge) { return std::ceil(edge - 0.5f); };         // last pixel boundary inside
  // Edges at 10.2 and 20.7 keep pixels 10 to 20: x0 is 10 and x1 is 21. An edge at exactly 10.5
  // drops pixel 10, whose centre lies on it.
  const float x0 = from(rect->x), x1 = to(rect->x + rect->width);
  // In a frame 100 high, a rectangle with y 10 and height 30 covers the SDL rows from 60 up to 90.
  const float top = from(static_cast<float>(height_) - (rect->y + rect->height));
  const float bottom = to(static_cast<float>(height_) - rect->y);
  SDL_Rect r{static_cast<int>(x0), static_cast<int>(top), std::max(0, static_cast<int>(x1 - x0)),
             std::max(0, static_cast<int>(bottom - top))};
  if (r.w == 0 || r.h == 0) r = {-10, -10, 1, 1};  // nothing visible (an empty SDL clip means none)
  commands_.push_back({Command::kClip, nullptr, 0, 0, r});
  const SDL_Rect target{0, 0, width_, height_};
  // visible_ must follow every change of the clip rectangle, because Push decides by it what to
  // leave out.
  if (!SDL_IntersectRect(&r, &target, &visible_)) visible_ = {0, 0, 0, 0};
}

// The polygon must be convex, and with fewer than three points it clips nothing. No batch is
// closed, since the cutting is done on the vertices of the shapes that follow.
void Painter::SetClipPolygon(std::vector<Vec2> convex) {
  clipPolygon_ = std::move(convex);
  clipSign_ = 1;
  if (clipPolygon_.size() >= 3) {
    float area = 0;
    for (size_t i = 0; i < clipPolygon_.size(); ++i)
      area += Cross(clipPolygon_[i], clipPolygon_[(i + 1) % clipPolygon_.size()]);
    // The sign of the area tells which way the points run, so callers may give them in either
    // direction.
    clipSign_ = area >= 0 ? 1.f : -1.f;
  }
}

SDL_Vertex Painter::ToSdl(const ColoredPoint& p) const {
  SDL_Vertex v;
  // In a frame 100 high, y 30 becomes 70.
  v.position = {p.p.x, static_cast<float>(height_) - p.p.y};
  v.color = {Channel(p.c.r), Channel(p.c.g), Channel(p.c.b), Channel(p.c.a)};
  v.tex_coord = whiteTexel_;
  return v;
}

void Painter::Emit(const ColoredPoint* points, int count) {
  if (count < 3) return;
  // Must come before ToSdl: White may only now set the texel that ToSdl writes into the vertices.
  Into(White());
  if (clipPolygon_.size() < 3) {
    const SDL_Vertex first = ToSdl(points[0]);
    // A fan around the first point, which is right only for convex shapes. Four points give the
    // triangles 0 1 2 and 0 2 3.
    for (int i = 1; i + 1 < count; ++i) Push(first, ToSdl(points[i]), ToSdl(points[i + 1]));
    return;
  }
  // Sutherland-Hodgman against every edge of the convex clip polygon, colours interpolated.
  std::vector<ColoredPoint> poly(points, points + count), next;
  const size_t n = clipPolygon_.size();
  for (size_t e = 0; e < n && poly.size() >= 3; ++e) {
    const Vec2 a = clipPolygon_[e], edge = clipPolygon_[(e + 1) % n] - a;
    // Zero or more means inside or on the edge, whichever way the polygon runs.
    auto side = [&](Vec2 p) { return Cross(edge, p - a) * clipSign_; };
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const ColoredPoint& p = poly[i];
      const ColoredPoint& q = poly[(i + 1) % poly.size()];
      const float sp = side(p.p), sq = side(q.p);
      if (sp >= 0) next.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        // The two ends lie on different sides, so the divisor is not zero. With sp = 3 and sq = -1
        // the cut is at t = 0.75.
        const float t = sp / (sp - sq);
        next.push_back({Vec2::Lerp(p.p, q.p, t), Color::Lerp(p.c, q.c, t)});
      }
    }
    poly.swap(next);
  }
  if (poly.size() < 3) return;
  const SDL_Vertex first = ToSdl(poly[0]);
  for (size_t i = 1; i + 1 < poly.size(); ++i) Push(first, ToSdl(poly[i]), ToSdl(poly[i + 1]));
}

void Painter::Push(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
  // A triangle whose bounds miss the visible rectangle covers no pixel centre in it: it is left
  // out rather than handed to the driver (a screen waiting beside the menu is half the frame's
  // triangles).
  const float x0 = std::min({a.position.x, b.position.x, c.position.x});
  const float x1 = std::max({a.position.x, b.position.x, c.position.x});
  const float y0 = std::min({a.position.y, b.position.y, c.position.y});
  const float y1 = std::max({a.position.y, b.position.y, c.position.y});
  const SDL_Rect& r = visible_;
  if (!(x1 > static_cast<float>(r.x) && x0 < static_cast<float>(r.x + r.w) && y1 > static_cast<float>(r.y) &&
        y0 < static_cast<float>(r.y + r.h)))
    return;
  // SDL gets no index list and reads the vertices in threes, so a triangle is added whole or not
  // at all.
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

void Painter::Triangle(ColoredPoint a, ColoredPoint b, ColoredPoint c) {
  const ColoredPoint pts[3] = {a, b, c};
  Emit(pts, 3);
}

void Painter::Triangle(Vec2 a, Vec2 b, Vec2 c, Color color) { Triangle({a, color}, {b, color}, {c, color}); }

void Painter::ConvexPolygon(const std::vector<Vec2>& points, Color color) {
  if (points.size() < 3 || color.a <= 0) return;
  std::vector<ColoredPoint> pts;
  pts.reserve(points.size());
  for (Vec2 p : points) pts.push_back({p, color});
  Emit(pts.data(), static_cast<int>(pts.size()));
}

void Painter::Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color) {
  if (color.a <= 0) return;
  const ColoredPoint pts[4] = {{a, color}, {b, color}, {c, color}, {d, color}};
  Emit(pts, 4);
}

void Painter::Rect(const eng::Rect& r, Color color) {
  Quad(r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}, color);
}

void Painter::VerticalGradient(const eng::Rect& r, Color top, Color bottom) {
  // The points start at the bottom-left, so the first two take the bottom colour. The renderer
  // blends between the vertex colours.
  const ColoredPoint pts[4] = {
      {r.min(), bottom}, {{r.x + r.width, r.y}, bottom}, {r.max(), top}, {{r.x, r.y + r.height}, top}};
  Emit(pts, 4);
}

void Painter::Circle(Vec2 centre, float radius, Color color) {
  if (radius <= 0 || color.a <= 0) return;
  // The minimum of 8 keeps tiny circles from turning into squares or triangles.
  const int n = std::max(8, ArcSegments(radius, 2 * kPi));
  std::vector<Vec2> pts;
  pts.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  ConvexPolygon(pts, color);
}

std::vector<Vec2> Painter::RoundedRectPoints(const Frame& f, float radius) {
  std::vector<Vec2> pts;
  // The radius stops at half the shorter side: a 100 x 40 frame with radius 50 gets 20, which
  // makes its short ends half circles.
  const float r = std::clamp(radius, 0.f, std::min(f.width, f.height) / 2);
  if (r < 0.5f) return {f.At(0, 0), f.At(f.width, 0), f.At(f.width, f.height), f.At(0, f.height)};
  const int n = ArcSegments(r, kPi / 2);
  // Corner centres counter-clockwise from the bottom-right, each arc a quarter turn.
  const Vec2 centres[4] = {{f.width - r, r}, {f.width - r, f.height - r}, {r, f.height - r}, {r, r}};
  for (int k = 0; k < 4; ++k) {
    const float start = -kPi / 2 + static_cast<float>(k) * kPi / 2;
    // Both ends of the arc are included, and the gap to the next arc becomes the straight side.
    // Radius 20 has n = 8, so the outline has 4 * 9 = 36 points.
    for (int i = 0; i <= n; ++i) {
      const float a = start + (kPi / 2) * static_cast<float>(i) / static_cast<float>(n);
      pts.push_back(f.At(centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)));
    }
  }
  return pts;
}

void Painter::RoundedRect(const Frame& f, float radius, Color color) {
  if (f.width <= 0 || f.height <= 0 || color.a <= 0) return;
  ConvexPolygon(RoundedRectPoints(f, radius), color);
}

void Painter::Line(Vec2 a, Vec2 b, float width, Color color) {
  const Vec2 d = (b - a).Normalized();
  if (d.Length() == 0 || color.a <= 0) return;
  // Half the width goes to each side, and the ends are cut off square at a and b.
  const Vec2 n = Perp(d) * (width / 2);
  Quad(a - n, b - n, b + n, a + n, color);
}

void Painter::Polyline(const std::vector<Vec2>& points, float width, Color color, bool closed) {
  const size_t n = points.size();
  if (n < 2 || color.a <= 0) return;
  // Mitred joints: each point moves out along the bisector of its two segment normals.
  std::vector<Vec2> left(n), right(n);
  for (size_t i = 0; i < n; ++i) {
    const bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
    const Vec2 p = points[i];
    // Adding n before the modulo keeps the unsigned index from wrapping at i = 0.
    Vec2 dIn = hasPrev ? (p - points[(i + n - 1) % n]).Normalized() : Vec2{};
    Vec2 dOut = hasNext ? (points[(i + 1) % n] - p).Normalized() : Vec2{};
    // An open end or a repeated point has a direction on one side only and borrows it for the
    // other.
    if (!hasPrev || dIn.Length() == 0) dIn = dOut;
    if (!hasNext || dOut.Length() == 0) dOut = dIn;
    Vec2 normal = (Perp(dIn) + Perp(dOut)).Normalized();
    // When the line turns straight back the two normals cancel out, so one of them is used alone.
    if (normal.Length() == 0) normal = Perp(dIn);
    // The offset grows at a bend to keep the line's width: at a right angle and width 4 it is 2 /
    // 0.707, about 2.83. The floor of 0.25 limits the spike of a sharp bend to four half widths.
    const float cosHalf = std::max(0.25f, Vec2::Dot(normal, Perp(dIn)));
    const Vec2 offset = normal * (width / 2 / cosHalf);
    left[i] = p + offset;
    right[i] = p - offset;
  }
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const size_t j = (i + 1) % n;
    // Neighbouring quads share the corners computed above, so the joints have no gaps.
    Quad(right[i], right[j], left[j], left[i], color);
  }
}

void Painter::RoundedRectOutline(const Frame& f, float radius, float width, Color color) {
  if (f.width <= 0 || f.height <= 0) return;
  // The line runs half a width inside the edge, so it stays within the rectangle.
  const float h = width / 2;
  Frame inner = f.Inset(h, h, h, h);
  // The path's radius shrinks with the inset: radius 10 and width 4 give a path of radius 8, whose
  // outer edge is at 10 again.
  Polyline(RoundedRectPoints(inner, radius - h), width, color, true);
}

// Here the line is centred on the radius, so it reaches half a width beyond it: radius 22 and
// width 3 cover 20.5 to 23.5.
void Painter::CircleOutline(Vec2 centre, float radius, float width, Color color) {
  if (radius <= 0) return;
  const int n = std::max(12, ArcSegments(radius, 2 * kPi));
  std::vector<Vec2> pts;
  pts.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  Polyline(pts, width, color, true);
}

void Painter::Texture(SDL_Texture* texture, const Frame& f, Color color) { Texture(texture, {0, 0, 1, 1}, f, color); }

// uv is given as fractions of the texture, and the colour tints it. The clip polygon does not
// apply here, only the clip rectangle.
void Painter::Texture(SDL_Texture* texture, SDL_FRect uv, const Frame& f, Color color) {
  if (!texture || f.width <= 0 || f.height <= 0 || color.a <= 0) return;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  Into(texture);
  const ColoredPoint corners[4] = {
      {f.At(0, 0), color}, {f.At(f.width, 0), color}, {f.At(f.width, f.height), color}, {f.At(0, f.height), color}};
  // The frame's bottom edge takes the texture's bottom row (SDL's y runs down).
  const SDL_FPoint texel[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = ToSdl(corners[i]);
    // Replaces the white texel that ToSdl has filled in.
    v[i].tex_coord = texel[i];
  }
  Push(v[0], v[1], v[2]);
  Push(v[0], v[2], v[3]);
}

}  // namespace ringmerge::desktop
