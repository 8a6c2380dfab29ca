// The sounds the game uses, generated once per process (the game ships no sound files).
//
//   "button_click"  a soft 25 ms noise click, for buttons
//   "merge_blip"    a bright 90 ms rising triangle blip (660 -> 1320 Hz), for merges
#pragma once
#include <string>
#include <vector>

#include "engine/audio.h"

namespace Orvane {

class SoundBank {
 public:
  static constexpr const char* ButtonClickName = "button_click";
  static constexpr const char* MergeBlipName = "merge_blip";

  static const eng::AudioClipPtr& ButtonClick();  // the buttons' click
  static const eng::AudioClipPtr& MergeBlip();    // the merge blip

  // The clip of that name; null (with an error line) for a name the bank does not hold.
  static eng::AudioClipPtr Find(const std::string& clipName);
};

}  // namespace Orvane
