/*
 * Finds the first enabled camera flagged isMain in the engine's search order, else null.
 */
#include "engine/camera.h"

#include "engine/engine.h"

namespace eng {

Camera* Camera::main() { return main(Engine::Current()); }

Camera* Camera::main(const Engine& engine) {
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (c->isMain && c->enabled()) return c;
  return nullptr;
}

}  // namespace eng
