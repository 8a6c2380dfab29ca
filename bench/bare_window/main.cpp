// The yardstick of the window's start: a bare SDL2 program that does only what any window needs
// (video, a 540x960 window, an accelerated renderer, one present), then leaves. With
// --one-triangle it also draws one blended triangle through a small texture before the present:
// what a window pays the driver (a software GL driver compiles its pipeline at the first draw)
// for showing anything at all.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
double NowMs() {  // the monotonic clock (CLOCK_MONOTONIC), as the bench runner's
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int main(int argc, char** argv) {
  const bool triangle = argc > 1 && std::strcmp(argv[1], "--one-triangle") == 0;
  const double began = NowMs();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  const double video = NowMs();
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) return 1;
  const double window = NowMs();
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!r) return 1;
  const double renderer = NowMs();
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  if (triangle) {
    const Uint32 white[9] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 3, 3);
    if (!t || SDL_UpdateTexture(t, nullptr, white, 3 * 4) != 0) return 1;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    const SDL_Vertex v[3] = {{{0, 0}, {255, 0, 0, 200}, {0.5f, 0.5f}},
                             {{540, 0}, {0, 255, 0, 200}, {0.5f, 0.5f}},
                             {{0, 960}, {0, 0, 255, 200}, {0.5f, 0.5f}}};
    SDL_RenderGeometry(r, t, v, 3, nullptr, 0);
  }
  SDL_RenderPresent(r);
  const double present = NowMs();
  // The moment the bench runner waits for, with the steps as the window's bench line gives them.
  std::printf(
      "{\"presented\": true, \"session_began_monotonic_ms\": %.3f, \"start_steps_ms\": {\"video\": %.3f, "
      "\"window\": %.3f, \"renderer\": %.3f, \"present\": %.3f}}\n",
      began, video - began, window - began, renderer - began, present - began);
  std::fflush(stdout);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
