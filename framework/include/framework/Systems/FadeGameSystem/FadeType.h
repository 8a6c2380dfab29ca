// The two kinds of full-screen transition.
#pragma once

namespace Orvane {

// FadeIn covers the screen; FadeOut takes the cover away.
enum class FadeType { FadeIn = 0, FadeOut = 1 };

}  // namespace Orvane
