// The screen: its size in pixels, process-wide.
//
// Headless runs use the portrait phone size below; the desktop window (and the --screen flag)
// set the real one. Readers divide by these values, so they are never allowed to reach zero.
#pragma once

namespace eng {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;   // pixels
  static constexpr int kDefaultHeight = 1920;  // pixels

  static int width();   // pixels, always at least 1
  static int height();  // pixels, always at least 1
  // Sets the size; a width or height below 1 is refused with an error line and changes nothing.
  static void SetSize(int width, int height);
  static void Reset();  // back to the default size (tests)
};

}  // namespace eng
