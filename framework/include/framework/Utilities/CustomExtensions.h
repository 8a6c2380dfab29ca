// Small stateless helpers of the framework's toolbox: weighted random picks, angles and
// directions, shuffling, layer masks, normalizing, approximate navigation targets, the opacity
// of interface graphics, and a 2D explosion push.
#pragma once
#include <span>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/navigation.h"
#include "engine/random.h"

namespace eng {
class Graphic;
class Image;
class Rigidbody2D;
}  // namespace eng

namespace Orvane {

class CustomExtensions {
 public:
  // A random index, each chosen with probability proportional to its value (values that are not
  // positive numbers never win). 0 when no value is positive.
  static int GetRandomIndexByValueAsChance(std::span<const float> elements);
  static int GetRandomIndexByValueAsChance(const std::vector<float>& elements) {
    return GetRandomIndexByValueAsChance(std::span<const float>(elements));
  }

  // The vector's direction in degrees, in [0, 360); 0 for the zero vector.
  static float ToAngle(eng::Vec2 vector2);
  // The unit vector (cos, sin) of an angle in degrees.
  static eng::Vec2 FromAngleToDirectionVector(float angle);

  // Shuffles list in place (Fisher-Yates on the engine's seeded random numbers).
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
      const int j = eng::Random::Range(i, count);
      using std::swap;
      swap(list[i], list[j]);
    }
  }

  // Sends agent to a random walkable point near targetPosition: a random point within
  // radiusLength of the target, snapped to the nearest walkable point (within radiusLength, on
  // the areas of areaMask), reached at the agent's current height. False, and the agent's
  // destination unchanged, when no walkable point is that close.
  static bool SetApproximateDestination(eng::NavMeshAgent& agent, eng::Vec3 targetPosition, int areaMask,
                                        float radiusLength);

  // The layer index of a single-layer mask (bit 8 set gives 8); for several bits, the rounded
  // base-2 logarithm of the mask's value. -1 for the empty mask.
  static int ConvertLayerBitToLayerIndex(int layerMask);

  // Where value lies between min and max, as a fraction (not clamped); 0 when that is not a
  // finite number (min equal to max, for example).
  static float NormalizedFloat(float value, float min, float max);

  // Sets the alpha of the graphic's colour to transparency (taken as it is), keeping red, green
  // and blue.
  static void SetTransparency(eng::Graphic& source, float transparency);
  static void SetTransparency(eng::Image& source, float transparency);

  // Pushes a 2D body away from position: a force of force x (1 - distance / radius) along the
  // direction from the explosion to the body (towards the explosion beyond the radius), a torque
  // of that force's size x sin(the direction's angle in degrees x torqueModifier x 0.0025), and a
  // lift of (0, upliftModifier / radius x force) whatever the distance. All are continuous forces
  // of the next physics step. A radius that is not above 0 is logged and pushes nothing.
  static void AddExplosionForce2D(eng::Rigidbody2D& rigidbody2D, eng::Vec2 position, float force, float radius,
                                  float upliftModifier, float torqueModifier);
};

}  // namespace Orvane
