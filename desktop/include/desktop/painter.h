// Filled shapes, lines and textures on an SDL renderer, batched into SDL_RenderGeometry calls.
//
// Filled shapes are drawn through white texels, with the same blending and filtering as text:
// one drawing state for everything a frame draws. A software GL driver compiles its pipeline
// once for each state it meets (a texture's size being a power of two or not is part of it), and
// the first frame pays for every one of them. When the white texels sit in the text atlas
// (UseWhite), shapes and texts go into the same batch: a frame is one draw per clip change.
//
// Every coordinate is in the engine's screen space: pixels, origin at the bottom-left, y up. The
// painter flips to SDL's top-left origin itself.
#pragma once
#include <SDL.h>

#include <optional>
#include <vector>

#include "desktop/sdl_owned.h"
#include "engine/math.h"
#include "engine/ui.h"

namespace ringmerge::desktop {

// A point with its colour, for shapes shaded across their vertices.
struct ColoredPoint {
  eng::Vec2 p;
  eng::Color c;
};

// A parallelogram on screen: the origin corner and the two edge vectors, measured in its own
// pixels (x along the bottom edge, y along the left edge). Interface rectangles turned or scaled
// by their transforms map through it.
struct Frame {
  eng::Vec2 origin, ex, ey;  // ex, ey: unit-length directions of the local axes on screen
  float width = 0, height = 0;
  // The frame of an interface item's corners (bottom-left, top-left, top-right, bottom-right).
  static Frame FromCorners(const std::array<eng::Vec2, 4>& corners);
  static Frame FromRect(const eng::Rect& r);                                 // an axis-aligned rectangle
  eng::Vec2 At(float x, float y) const { return origin + ex * x + ey * y; }  // local pixels to screen
  Frame Inset(float left, float bottom, float right, float top) const;       // a smaller frame inside
};

class Painter {
 public:
  // On renderer; without one (null) a frame is painted for what it asks of the text cache only,
  // and Flush drops it.
  explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}
  void Attach(SDL_Renderer* renderer) { renderer_ = renderer; }  // the renderer, when there was none
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Starts a frame on a target of that many pixels (the height flips y).
  void Begin(int width, int height);
  // Hands what was painted since Begin (or the last Flush) to the renderer. Until then nothing
  // reaches SDL: a frame goes as one run of draws, a draw per change of texture or clip, after
  // the texts it shows are in their texture (an upload while draws that use the texture wait
  // would make the renderer carry those out first).
  void Flush();
  // Fills from then on sample texel (texture coordinates) of texture, which the caller keeps
  // alive while this painter draws; instead of a white texture of the painter's own.
  void UseWhite(SDL_Texture* texture, SDL_FPoint texel);

  int width() const { return width_; }
  int height() const { return height_; }

  // --- clipping ---
  // Limits everything to a rectangle (screen space); nullopt removes the limit.
  void SetClipRect(std::optional<eng::Rect> rect);
  // Further limits filled shapes to a convex polygon (counter-clockwise or clockwise); empty
  // removes it. Textures keep only the rectangle limit.
  void SetClipPolygon(std::vector<eng::Vec2> convex);

  // --- filled shapes ---
  void Triangle(ColoredPoint a, ColoredPoint b, ColoredPoint c);
  void Triangle(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Color color);
  void ConvexPolygon(const std::vector<eng::Vec2>& points, eng::Color color);  // a fan from the first point
  void Quad(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Vec2 d, eng::Color color);
  void Rect(const eng::Rect& r, eng::Color color);
  void VerticalGradient(const eng::Rect& r, eng::Color top, eng::Color bottom);
  void Circle(eng::Vec2 centre, float radius, eng::Color color);
  void RoundedRect(const Frame& f, float radius, eng::Color color);
  // The rounded rectangle's outline polygon, corner arcs included (for outlines and clips).
  static std::vector<eng::Vec2> RoundedRectPoints(const Frame& f, float radius);

  // --- lines ---
  void Line(eng::Vec2 a, eng::Vec2 b, float width, eng::Color color);
  void Polyline(const std::vector<eng::Vec2>& points, float width, eng::Color color, bool closed);
  void RoundedRectOutline(const Frame& f, float radius, float width, eng::Color color);
  void CircleOutline(eng::Vec2 centre, float radius, float width, eng::Color color);

  // --- textures ---
  // Draws a texture over the frame, tinted by color (texture colour and alpha modulation): the
  // whole texture, or the part uv (texture coordinates, y down) of it.
  void Texture(SDL_Texture* texture, const Frame& f, eng::Color color);
  void Texture(SDL_Texture* texture, SDL_FRect uv, const Frame& f, eng::Color color);

 private:
  void Emit(const ColoredPoint* points, int count);  // a convex polygon, clipped by the polygon
  SDL_Vertex ToSdl(const ColoredPoint& p) const;

  SDL_Texture* White();             // the fills' texture, made at the first fill (null: fills untextured)
  void Into(SDL_Texture* texture);  // what comes next is drawn with texture: a new batch if it changes
  void Close();                     // ends the batch being filled
  // Adds a triangle (SDL space) to the batch, unless it lies wholly outside what is visible.
  void Push(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);

  // The frame as recorded: clip changes and draws of vertex ranges, in order.
  struct Command {
    enum Kind { kClip, kDraw } kind;
    SDL_Texture* texture;
    size_t first, count;           // kDraw: vertices_[first, first + count)
    std::optional<SDL_Rect> clip;  // kClip: the clip from then on (none: the whole target)
  };

  SDL_Renderer* renderer_;
  SdlOwned<SDL_Texture> white_;    // the painter's own white texture
  SDL_Texture* shared_ = nullptr;  // the white texels' texture given by UseWhite
  SDL_FPoint whiteTexel_{0.5f, 0.5f};
  bool whiteTried_ = false;
  SDL_Texture* batchTexture_ = nullptr;  // what the batch being filled is drawn with
  int width_ = 1, height_ = 1;
  std::vector<SDL_Vertex> vertices_;  // every triangle of the frame so far
  size_t batchStart_ = 0;             // where the batch being filled starts in vertices_
  std::vector<Command> commands_;
  SDL_Rect visible_{0, 0, 1, 1};  // the target within the clip in force, in SDL space
  std::vector<eng::Vec2> clipPolygon_;
  float clipSign_ = 1;  // orientation of the clip polygon
};

// The number of segments that makes an arc of that radius (pixels) and angle (radians) look round.
int ArcSegments(float radius, float angle);

}  // namespace ringmerge::desktop
