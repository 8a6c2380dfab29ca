#include "engine/camera.h"

#include "engine/engine.h"

namespace eng {

Camera* Camera::main() {
  for (Camera* c : Engine::Current().FindObjectsOfType<Camera>())
    if (c->isMain && c->enabled()) return c;
  return nullptr;
}

}  // namespace eng
