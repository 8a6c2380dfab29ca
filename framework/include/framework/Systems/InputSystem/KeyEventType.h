// When a key subscription fires.
#pragma once

namespace Orvane {

enum class KeyEventType {
  KeyDown = 0,  // the frame the key goes down
  KeyHold = 1,  // every frame the key is held
};

}  // namespace Orvane
