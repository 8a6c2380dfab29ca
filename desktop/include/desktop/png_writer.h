// Screenshots as PNG files (libpng's simplified interface).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ringmerge::desktop {

// Writes width x height RGBA pixels (rows top first, 4 bytes a pixel) to path. On failure
// returns false with the reason in error. Written as every output is (engine/output_file.h): whole or
// not at all, and only over a regular file or a new name.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

// Reads a PNG file as RGBA pixels, rows top first; false with the reason in error.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error);

}  // namespace ringmerge::desktop
