/*
 * A frame is painted in two stages: Paint collects the scene, the UI, the canvas particles and the
 * overlay in the painter, then the flush hands them to SDL. The pixels go straight to the window
 * when its output size matches the frame, else to a target texture kept between frames. Aim picks
 * the way and leaves it in direct_, which Present and ReadPixels follow. So Draw or DrawMessage
 * comes first, then ReadPixels if the pixels are wanted, then Present.
 */
#include "desktop/frame_renderer.h"

#include "engine/log.h"
#include "engine/ui.h"

namespace ringmerge::desktop {

FrameRenderer::FrameRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), painter_(renderer), text_(std::make_unique<TextCache>(renderer, TextCache::FindFont())) {}

void FrameRenderer::Attach(SDL_Renderer* renderer) {
  if (renderer_ || !renderer) return;
  renderer_ = renderer;
  painter_.Attach(renderer);
  text_->Attach(renderer);
}

// Runs the full painting pass without drawing. With a renderer attached it returns at once, since
// the flush would then really send the commands.
void FrameRenderer::Prepare(eng::Engine& engine, app::Overlays& overlays, int width, int height, float fps) {
  if (renderer_) return;
  painter_.Begin(width, height);
  Paint(engine, overlays, fps);
  painter_.Flush();  // without a renderer: dropped
}

void FrameRenderer::Paint(eng::Engine& engine, app::Overlays& overlays, float fps) {
  TextCache* text = text_->ok() ? text_.get() : nullptr;
  scene_.Draw(engine, painter_, text);
  ui_.Draw(engine.Service<eng::UiSystem>().CollectDrawList(), painter_, text);
  scene_.DrawCanvasParticles(engine, painter_);
  overlay_.Draw(engine, overlays, painter_, text, fps);
}

void FrameRenderer::BeginPainting(int width, int height) {
  painter_.Begin(width, height);
  // Shapes are filled from the atlas's white texels (shapes and texts share one texture); the
  // atlas of this frame, since it grows between frames.
  if (text_->atlas()) painter_.UseWhite(text_->atlas(), text_->whiteTexel());
}

FrameRenderer::~FrameRenderer() = default;  // the texts (text_ is the last member) before the target

bool FrameRenderer::Aim(int width, int height, bool toTarget) {
  int outW = 0, outH = 0;
  // The output size is asked for only when neither toTarget nor keep_ demands the texture. A 540 x
  // 960 frame for a 1080 x 1920 output takes the texture, which Present stretches.
  direct_ = !toTarget && !keep_ && SDL_GetRendererOutputSize(renderer_, &outW, &outH) == 0 && outW == width &&
            outH == height && SDL_SetRenderTarget(renderer_, nullptr) == 0;
  frameW_ = width;
  frameH_ = height;
  if (direct_) return true;
  if (!MakeTarget(width, height)) return false;
  SDL_SetRenderTarget(renderer_, target_.get());
  return true;
}

bool FrameRenderer::DrawMessage(int width, int height, const std::string& title, const std::string& detail) {
  // Goes through the texture, whatever the window's size. No clear is needed, since the message
  // first fills the frame with an opaque colour.
  if (!renderer_ || !Aim(width, height, true)) return false;
  BeginPainting(width, height);
  Overlay::DrawMessage(painter_, text_->ok() ? text_.get() : nullptr, title, detail);
  painter_.Flush();
  SDL_SetRenderTarget(renderer_, nullptr);
  text_->EndFrame();
  return true;
}

bool FrameRenderer::MakeTarget(int width, int height) {
  // After a failure target_ is null, so the next call tries again even at an unchanged size.
  if (!target_ || width != targetW_ || height != targetH_) {
    target_.reset();
    target_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!target_) {
      eng::Log::Error(std::string("Cannot make the frame's drawing target: ") + SDL_GetError());
      return false;
    }
    targetW_ = width;
    targetH_ = height;
  }
  return true;
}

bool FrameRenderer::Draw(eng::Engine& engine, app::Overlays& overlays, int width, int height, float fps) {
  if (!renderer_ || !Aim(width, height, false)) return false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  BeginPainting(width, height);
  Paint(engine, overlays, fps);
  // Until here the painter only holds commands, so the flush must come before the render target is
  // reset.
  painter_.Flush();
  SDL_SetRenderTarget(renderer_, nullptr);
  text_->EndFrame();
  return true;
}

void FrameRenderer::Present() {
  // A direct frame is already in the window's buffer, and a clear here would wipe it.
  if (!direct_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (target_) SDL_RenderCopy(renderer_, target_.get(), nullptr, nullptr);
  }
  SDL_RenderPresent(renderer_);
}

bool FrameRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  // Read a direct frame before Present: SDL does not promise the buffer's content afterwards.
  if (!direct_ && !target_) return false;
  width = direct_ ? frameW_ : targetW_;
  height = direct_ ? frameH_ : targetH_;
  // Four bytes a pixel: 540 x 960 takes 2073600 bytes.
  rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  SDL_SetRenderTarget(renderer_, direct_ ? nullptr : target_.get());
  const int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4);
  SDL_SetRenderTarget(renderer_, nullptr);
  if (rc != 0) eng::Log::Error(std::string("Cannot read the frame: ") + SDL_GetError());
  return rc == 0;
}

}  // namespace ringmerge::desktop
