#include "desktop/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace ringmerge::desktop {

namespace {
// libpng's error handler must not return: it keeps the message and jumps back to WritePng (only
// libpng's C frames lie between).
struct WriteState {
  std::string error;
};
void OnError(png_structp png, png_const_charp message) {
  auto* s = static_cast<WriteState*>(png_get_error_ptr(png));
  if (s->error.empty()) s->error = message;
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// The part libpng may jump out of; nothing here is changed between the jump's set and its use.
bool WriteRows(png_structp png, png_infop info, FILE* file, int width, int height, const uint8_t* rgba) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
  png_write_end(png, info);
  return true;
}
}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = "no picture to write";
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot create " + path;
    return false;
  }
  WriteState state;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, &OnError, &OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && WriteRows(png, info, file, width, height, rgba.data());
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    error = state.error.empty() ? "cannot write " + path : path + ": " + state.error;
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  return ok;
}

}  // namespace ringmerge::desktop
