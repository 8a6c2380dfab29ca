// SDL objects owned by a unique_ptr that frees each with SDL's own function for its kind.
#pragma once
#include <SDL.h>

#include <memory>

namespace ringmerge::desktop {

struct SdlFree {
  void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
  void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
  void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
  void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
  void operator()(SDL_mutex* p) const { SDL_DestroyMutex(p); }
};

template <class T>
using SdlOwned = std::unique_ptr<T, SdlFree>;

}  // namespace ringmerge::desktop
