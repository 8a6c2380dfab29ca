// The meshes of the board, made once per process: the slice shapes (wedge morphing into the
// segment of each ring), the cylinder's disc and the background quad.
#pragma once
#include <memory>

#include "engine/math.h"
#include "engine/render.h"

namespace ringmerge::meshes {

// Shape k of a slice, in the slice's own space with the pivot at the slot of ring k and +z
// towards the centre: the wedge as its base and the ring-k segment as blend shape 0.
std::shared_ptr<eng::Mesh> SliceShape(int ring);
std::shared_ptr<eng::Mesh> Disc(float radius, int steps);
std::shared_ptr<eng::Mesh> Quad(float width, float depth);

// A point of the board at (radius, angle from the column) in the space of a slice of ring k.
eng::Vec3 BoardPointInSlice(int ring, float radius, float angleDeg);

}  // namespace ringmerge::meshes
