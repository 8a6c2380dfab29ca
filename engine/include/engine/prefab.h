// Templates (prefabs): a named recipe that builds an object tree.
//
// Instantiating a template creates the root object, runs the recipe (which names it, adds
// components with their fields and children), and only then delivers the creation callbacks of
// the whole tree, depth first, as if the tree had been copied in one piece.
#pragma once
#include <functional>
#include <string>

namespace eng {

class Object;

struct Prefab {
  std::string name;                         // the root's name (the recipe may rename it)
  std::function<void(Object& root)> build;  // fills the root
  bool startActive = true;
  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace eng
