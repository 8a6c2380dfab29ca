/*
 * Keeps one screen size for the whole process, starting at the defaults; SetSize replaces both
 * sides together or, if either is below 1, logs an error and leaves the size alone.
 */
#include "engine/screen.h"

#include <string>

#include "engine/log.h"

namespace eng {
namespace {
struct Size {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
};
Size& Current() {
  static Size s;
  return s;
}
}  // namespace

int Screen::width() { return Current().width; }
int Screen::height() { return Current().height; }

void Screen::SetSize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("Screen size " + std::to_string(width) + "x" + std::to_string(height) +
               " refused: both sides must be positive");
    return;
  }
  Current() = {width, height};
}

void Screen::Reset() { Current() = Size{}; }

}  // namespace eng
