/*
 * Converts between RGBA pixel buffers and PNG files through libpng's simplified API. Both
 * directions return false with a message in error on failure, and reading sets width and height
 * only once the whole image is decoded.
 */
#include "desktop/png_writer.h"

#include <png.h>

#include "engine/output_file.h"

namespace ringmerge::desktop {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
  // Widening before multiplying keeps a large width times height from overflowing int. A longer
  // buffer is accepted and its tail ignored.
  if (width < 1 || height < 1 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = "no pixels to write";
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // Encoded in memory, then written as every output is (engine/output_file.h).
  png_alloc_size_t size = 0;
  // This first pass only measures; the second encodes into a buffer of that size.
  if (png_image_write_get_memory_size(image, size, 0, rgba.data(), width * 4, nullptr) == 0) {
    error = path + ": " + image.message;
    return false;
  }
  std::string bytes(size, '\0');
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), width * 4, nullptr) == 0) {
    error = path + ": " + image.message;
    return false;
  }
  bytes.resize(size);
  return eng::WriteOutputFile(path, bytes, error);
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE depends on the format, so RGBA must be set first: a 10 by 10 image takes 400
  // bytes.
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace ringmerge::desktop
