#include "desktop/text_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/log.h"
#include "runtime_library.h"

namespace ringmerge::desktop {

namespace {

// SDL2_ttf (with FreeType, HarfBuzz and what they need), loaded by the first text cache, or ahead
// by Preload: the window's start does not wait for it.
struct TtfLibrary {
  decltype(&TTF_WasInit) WasInit = nullptr;
  decltype(&TTF_Init) Init = nullptr;
  decltype(&TTF_OpenFontRW) OpenFontRW = nullptr;
  decltype(&TTF_SetFontSize) SetFontSize = nullptr;
  decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;
  decltype(&TTF_CloseFont) CloseFont = nullptr;
  std::string error;  // why it is not there; empty when loaded

  static const TtfLibrary& Get() { return RuntimeLibrary::Once<TtfLibrary>("libSDL2_ttf-2.0.so.0", "SDL2_ttf"); }
  void Take(RuntimeLibrary& so) {
    so.Take(WasInit, "TTF_WasInit", RINGMERGE_LINKED(TTF_WasInit));
    so.Take(Init, "TTF_Init", RINGMERGE_LINKED(TTF_Init));
    so.Take(OpenFontRW, "TTF_OpenFontRW", RINGMERGE_LINKED(TTF_OpenFontRW));
    so.Take(SetFontSize, "TTF_SetFontSize", RINGMERGE_LINKED(TTF_SetFontSize));
    so.Take(RenderUTF8_Blended, "TTF_RenderUTF8_Blended", RINGMERGE_LINKED(TTF_RenderUTF8_Blended));
    so.Take(CloseFont, "TTF_CloseFont", RINGMERGE_LINKED(TTF_CloseFont));
  }
};

constexpr int kWhiteSide = 4;                 // the white block at the atlas's top-left corner
constexpr uint64_t kAtlasRefillFrames = 120;  // a full atlas is emptied at most this often
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, const std::string& fontPath) : renderer_(renderer) {
  const TtfLibrary& ttf = TtfLibrary::Get();
  if (!ttf.error.empty()) {
    eng::Log::Error("Text is not available: " + ttf.error);
    return;
  }
  if (!ttf.WasInit() && ttf.Init() != 0) {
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
  font_.reset(rw ? ttf.OpenFontRW(rw, 1, fontSize_) : nullptr);
  if (!font_) {
    eng::Log::Error("Text is not available: " + fontPath + ": " + TTF_GetError());
    return;
  }
  if (renderer_) MakeAtlas(kAtlasWidth, kAtlasFirstHeight);
}

void TextCache::Preload() { TtfLibrary::Get(); }

void TextCache::Attach(SDL_Renderer* renderer) {
  if (renderer_ || !renderer) return;
  renderer_ = renderer;
  if (font_) MakeAtlas(kAtlasWidth, kAtlasFirstHeight);
}

void TextCache::CloseFont::operator()(TTF_Font* font) const { TtfLibrary::Get().CloseFont(font); }

bool TextCache::MakeAtlas(int width, int height) {
  SdlOwned<SDL_Texture> atlas(
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height));
  const Uint32 white[kWhiteSide * kWhiteSide] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff,
                                                 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff,
                                                 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
  const SDL_Rect block{0, 0, kWhiteSide, kWhiteSide};
  if (!atlas || SDL_UpdateTexture(atlas.get(), &block, white, kWhiteSide * static_cast<int>(sizeof(Uint32))) != 0) {
    if (!atlas_) eng::Log::Info(std::string("Every text gets a texture of its own (no atlas: ") + SDL_GetError() + ")");
    return false;
  }
  SDL_SetTextureBlendMode(atlas.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(atlas.get(), SDL_ScaleModeLinear);
  if (atlas_) EmptyAtlas();  // the texts placed in the old one go with it
  atlas_ = std::move(atlas);
  atlasW_ = width;
  atlasH_ = height;
  atlasBottom_ = kWhiteSide;  // the texts' rows start below the white block
  return true;
}

SDL_FPoint TextCache::whiteTexel() const {
  return {kWhiteSide / 2.f / static_cast<float>(atlasW_), kWhiteSide / 2.f / static_cast<float>(atlasH_)};
}

size_t TextCache::inAtlas() const {
  size_t n = 0;
  for (const auto& [key, e] : entries_) n += !e.own;
  return n;
}

bool TextCache::PlaceInAtlas(SDL_Surface* surface, SDL_FRect& uv) {
  if (!atlas_ || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  const int w = surface->w + 2, h = surface->h + 2;  // with the border
  if (w > atlasW_ || h > atlasH_ - kWhiteSide) return false;
  // The lowest shelf tall enough, unless it wastes more than a quarter of its height; else a new one.
  Shelf* shelf = nullptr;
  for (Shelf& s : shelves_)
    if (s.height >= h && s.height <= h + h / 4 + 2 && atlasW_ - s.used >= w && (!shelf || s.height < shelf->height))
      shelf = &s;
  if (!shelf) {
    if (atlasFull_ || atlasBottom_ + h > atlasH_) {
      atlasFull_ = true;
      return false;
    }
    shelves_.push_back({atlasBottom_, h, 0});
    atlasBottom_ += h;
    shelf = &shelves_.back();
  }
  staging_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y)
    std::copy_n(reinterpret_cast<const Uint32*>(pixels + static_cast<ptrdiff_t>(y) * surface->pitch), surface->w,
                staging_.begin() + static_cast<ptrdiff_t>(y + 1) * w + 1);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const SDL_Rect r{shelf->used, shelf->y, w, h};
  if (SDL_UpdateTexture(atlas_.get(), &r, staging_.data(), w * static_cast<int>(sizeof(Uint32))) != 0) return false;
  shelf->used += w;
  const float aw = static_cast<float>(atlasW_), ah = static_cast<float>(atlasH_);
  uv = {static_cast<float>(r.x + 1) / aw, static_cast<float>(r.y + 1) / ah, static_cast<float>(surface->w) / aw,
        static_cast<float>(surface->h) / ah};
  return true;
}

bool TextCache::Realize(Entry& e, SDL_Surface* surface) {
  if (PlaceInAtlas(surface, e.value.uv)) {
    e.value.texture = atlas_.get();
    return true;
  }
  e.value.uv = {0, 0, 1, 1};
  e.own.reset(SDL_CreateTextureFromSurface(renderer_, surface));
  e.value.texture = e.own.get();
  if (!e.own) return false;
  SDL_SetTextureScaleMode(e.own.get(), SDL_ScaleModeLinear);
  return true;
}

void TextCache::EmptyAtlas() {
  entries_.clear();
  lru_.clear();
  shelves_.clear();
  atlasBottom_ = kWhiteSide;
  atlasFull_ = false;
  emptiedAt_ = frame_;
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
    if (it->second.pending && renderer_) {  // rendered ahead: now made into a texture
      const SdlOwned<SDL_Surface> surface = std::move(it->second.pending);
      const bool made = Realize(it->second, surface.get());
      if (!made) {
        Evict(it);
        return nullptr;
      }
    }
    return &it->second.value;
  }
  if (size != fontSize_) {
    if (TtfLibrary::Get().SetFontSize(font_.get(), size) != 0) return nullptr;
    fontSize_ = size;
  }
  SdlOwned<SDL_Surface> surface(
      TtfLibrary::Get().RenderUTF8_Blended(font_.get(), text.c_str(), SDL_Color{255, 255, 255, 255}));
  if (!surface) return nullptr;
  Entry e;
  e.value = {nullptr, {0, 0, 1, 1}, surface->w, surface->h, size};
  if (!renderer_) {
    e.pending = std::move(surface);  // kept until there is a renderer to make it a texture with
  } else if (!Realize(e, surface.get())) {
    return nullptr;
  }
  lru_.push_front(key);
  e.lastUsed = frame_;
  e.order = lru_.begin();
  auto [pos, inserted] = entries_.emplace(std::move(key), std::move(e));
  return &pos->second.value;
}

void TextCache::Evict(std::unordered_map<std::string, Entry>::iterator it) {
  // An atlas text's space is taken again once the atlas is emptied.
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
  // A full atlas grows, twice as tall then twice as wide, up to kAtlasMaxSide; at that size what
  // the frames show is packed again from an empty atlas, not more often than every
  // kAtlasRefillFrames, so that a screen whose texts do not all fit does not pack them every frame.
  if (!atlasFull_) return;
  const int w = atlasH_ < atlasW_ ? atlasW_ : atlasW_ * 2, h = atlasH_ < atlasW_ ? atlasH_ * 2 : atlasH_;
  if (w <= kAtlasMaxSide && h <= kAtlasMaxSide && MakeAtlas(w, h)) return;
  if (frame_ - emptiedAt_ >= kAtlasRefillFrames) EmptyAtlas();
}

std::string TextCache::FindFont(const std::string& fileName) {
  // Only a regular file is read: a pipe or a device behind the name would hold the start for ever.
  auto regular = [](const std::string& path, std::error_code& ec) {
    return std::filesystem::is_regular_file(std::filesystem::status(path, ec));
  };
  std::error_code ec;
  if (const char* env = std::getenv("RINGMERGE_FONT"); env && *env) {
    if (regular(env, ec)) return env;
    eng::Log::Error(std::string("RINGMERGE_FONT ") + env +
                    " is not used: " + (ec ? ec.message() : std::string("not a regular file")));
  }
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/",
                          "/usr/local/share/fonts/"}) {
    std::string path = std::string(dir) + fileName;
    if (regular(path, ec)) return path;
  }
  return "";
}

}  // namespace ringmerge::desktop
