// One drawn frame of the game: the world, the interface, the canvas particles and the overlays.
// A frame the size of the window is painted straight into it; another size (a replay's recorded
// canvas) into an offscreen target that is then scaled into the window. The first frame thus
// costs what any window's first frame costs: no target to make, no extra copy with a drawing
// state of its own to compile.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/overlay.h"
#include "desktop/painter.h"
#include "desktop/scene_renderer.h"
#include "desktop/sdl_owned.h"
#include "desktop/text_cache.h"
#include "desktop/ui_renderer.h"
#include "engine/engine.h"

namespace ringmerge::desktop {

class FrameRenderer {
 public:
  // Uses the renderer of the window; the font is looked up by TextCache::FindFont. Made without
  // one (null), it can Prepare a frame until the renderer is attached: the texts that frame
  // shows are rendered ahead, on whatever thread makes it, while the window's renderer is made.
  explicit FrameRenderer(SDL_Renderer* renderer);
  void Attach(SDL_Renderer* renderer);  // when made without one
  // Before Attach: paints the engine's current state for its texts only (no renderer is touched).
  void Prepare(eng::Engine& engine, app::Overlays& overlays, int width, int height, float fps);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Draws the engine's current state at width x height pixels; Present shows it. fps < 0 hides
  // the frame-rate counter. False when the target cannot be made.
  bool Draw(eng::Engine& engine, app::Overlays& overlays, int width, int height, float fps);
  // Shows the frame drawn last (a target's frame is first scaled into the window), then swaps
  // the window's buffers. A target's frame can be shown again; a frame drawn into the window once.
  void Present();
  // Draws only a message (Overlay::DrawMessage), for a game that could not start; always into
  // the target, so that it can be shown again while it waits.
  bool DrawMessage(int width, int height, const std::string& title, const std::string& detail);

  // The frame drawn last as RGBA rows, top first. Read it before Present: a frame drawn into the
  // window is gone once shown.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  // Every frame into the target, which keeps it once shown (a session that saves its last frame).
  void KeepFrames(bool keep) { keep_ = keep; }

  Overlay& overlay() { return overlay_; }
  const SceneRenderer& scene() const { return scene_; }
  bool hasText() const { return text_ && text_->ok(); }

 private:
  bool MakeTarget(int width, int height);  // the drawing target at that size
  // Points the renderer at where a frame of width x height goes: the window when it has that
  // size (and the target is not asked for), else the target.
  bool Aim(int width, int height, bool toTarget);
  void BeginPainting(int width, int height);                            // the painter's frame, with this frame's atlas
  void Paint(eng::Engine& engine, app::Overlays& overlays, float fps);  // the frame's content
  SDL_Renderer* renderer_;
  SdlOwned<SDL_Texture> target_;
  int targetW_ = 0, targetH_ = 0;
  bool keep_ = false;
  bool direct_ = false;          // the frame drawn last went straight into the window
  int frameW_ = 0, frameH_ = 0;  // its size
  Painter painter_;
  std::unique_ptr<TextCache> text_;
  SceneRenderer scene_;
  UiRenderer ui_;
  Overlay overlay_;
};

}  // namespace ringmerge::desktop
