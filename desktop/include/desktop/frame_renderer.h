// One drawn frame of the game: the world, the interface, the canvas particles and the overlays,
// painted into an offscreen target that is then shown in the window (and read for screenshots).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/overlay.h"
#include "desktop/painter.h"
#include "desktop/scene_renderer.h"
#include "desktop/text_cache.h"
#include "desktop/ui_renderer.h"
#include "engine/engine.h"

namespace ringmerge::desktop {

class FrameRenderer {
 public:
  // Uses the renderer of the window; the font is looked up by TextCache::FindFont.
  explicit FrameRenderer(SDL_Renderer* renderer);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Draws the engine's current state at width x height pixels into the target, then shows it.
  // fps < 0 hides the frame-rate counter. False when the target cannot be made.
  bool Draw(eng::Engine& engine, app::Overlays& overlays, int width, int height, float fps);
  void Present();  // the target onto the window, then the window's buffer swap
  // Draws only a message (Overlay::DrawMessage), for a game that could not start.
  bool DrawMessage(int width, int height, const std::string& title, const std::string& detail);

  // The last drawn frame as RGBA rows, top first.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  Overlay& overlay() { return overlay_; }
  const SceneRenderer& scene() const { return scene_; }
  bool hasText() const { return text_ && text_->ok(); }

 private:
  bool MakeTarget(int width, int height);  // the drawing target at that size
  SDL_Renderer* renderer_;
  SDL_Texture* target_ = nullptr;
  int targetW_ = 0, targetH_ = 0;
  Painter painter_;
  std::unique_ptr<TextCache> text_;
  SceneRenderer scene_;
  UiRenderer ui_;
  Overlay overlay_;
};

}  // namespace ringmerge::desktop
