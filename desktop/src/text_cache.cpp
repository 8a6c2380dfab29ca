#include "desktop/text_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/log.h"

namespace ringmerge::desktop {

TextCache::TextCache(SDL_Renderer* renderer, const std::string& fontPath) : renderer_(renderer) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    eng::Log::Error(std::string("Text is not available: ") + TTF_GetError());
    return;
  }
  // Read in one piece: a byte at a time the file takes a millisecond or two, before the first frame.
  std::ifstream in(fontPath, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  // The font can be named from outside (RINGMERGE_FONT): no font file comes near 64 MiB, so a
  // larger file is not read into memory.
  constexpr std::streamoff kMaxFontBytes = std::streamoff{64} << 20;
  const bool fits = size > 0 && size <= kMaxFontBytes;
  if (fits) {
    fontData_.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(fontData_.data()), static_cast<std::streamsize>(size));
  }
  if (!fits || !in) {
    eng::Log::Error("Text is not available: cannot read the font " + (fontPath.empty() ? "(none found)" : fontPath));
    fontData_.clear();
    return;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size()));
  fontSize_ = 32;
  font_ = rw ? TTF_OpenFontRW(rw, 1, fontSize_) : nullptr;
  if (!font_) eng::Log::Error("Text is not available: " + fontPath + ": " + TTF_GetError());
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.value.texture);
  if (font_) TTF_CloseFont(font_);
}

int TextCache::LadderSize(float pixelSize) {
  if (!(pixelSize >= 1)) return 0;
  if (pixelSize <= 16) return static_cast<int>(std::lround(pixelSize));
  // Steps of 1/16 octave above 16 pixels: 16, 16.7, 17.5, ...
  const float step = std::round(std::log2(pixelSize / 16.f) * 16.f);
  return std::clamp(static_cast<int>(std::lround(16.f * std::exp2(step / 16.f))), 16, 1024);
}

const TextTexture* TextCache::Get(const std::string& text, float pixelSize) {
  const int size = LadderSize(pixelSize);
  if (!font_ || text.empty() || size < 1) return nullptr;
  std::string key = std::to_string(size);
  key += '\x1f';
  key += text;
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    lru_.splice(lru_.begin(), lru_, it->second.order);
    return &it->second.value;
  }
  if (size != fontSize_) {
    if (TTF_SetFontSize(font_, size) != 0) return nullptr;
    fontSize_ = size;
  }
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  TextTexture value{texture, surface->w, surface->h, size};
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  lru_.push_front(key);
  Entry e{value, frame_, lru_.begin()};
  auto [pos, inserted] = entries_.emplace(std::move(key), e);
  return &pos->second.value;
}

void TextCache::Evict(std::unordered_map<std::string, Entry>::iterator it) {
  SDL_DestroyTexture(it->second.value.texture);
  lru_.erase(it->second.order);
  entries_.erase(it);
}

void TextCache::EndFrame() {
  ++frame_;
  // The oldest entries sit at the back of the list.
  while (!lru_.empty()) {
    auto it = entries_.find(lru_.back());
    const bool over = entries_.size() > kCapacity;
    const bool idle =
        entries_.size() > kCapacity / 2 && frame_ - it->second.lastUsed > static_cast<uint64_t>(kIdleFrames);
    if (!over && !idle) break;
    Evict(it);
  }
}

std::string TextCache::FindFont(const std::string& fileName) {
  if (const char* env = std::getenv("RINGMERGE_FONT"); env && *env && std::filesystem::exists(env)) return env;
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/",
                          "/usr/local/share/fonts/"}) {
    std::string path = std::string(dir) + fileName;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
  }
  return "";
}

}  // namespace ringmerge::desktop
