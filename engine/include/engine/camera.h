// The camera that looks at the scene: where it stands, where it looks, and how much it sees.
#pragma once
#include "engine/component.h"

namespace eng {

class Camera : public Component {
 public:
  float fieldOfView = 40;  // vertical, degrees (perspective)
  bool isMain = true;      // the scene's main camera
  Color background = Color::Black();

  // The main camera of the current engine (the first live one marked main), or null.
  static Camera* main();
  static Camera* main(const Engine& engine);  // the same, of that engine
};

}  // namespace eng
