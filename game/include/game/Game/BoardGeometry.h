// The board's measurements, shared by the scene, the shapes and the tests.
//
// Rings k = 0..3 hold their slots at radius k + 1.5; a slice's segment of ring k spans radii
// k + 1.05 to k + 1.95; the cylinder has radius 1. Every ring has the same number of slots, in
// columns, and all rings turn at one rate, so a slice only ever sees the slices of its column.
// A flying wedge's tip leads its pivot by 0.9, so a slice that strikes the outer edge of ring k
// stops with its pivot between k + 2.6 and k + 2.85 (one physics step of penetration), which
// rounds to k + 3: the ring just outside.
#pragma once

namespace ringmerge::board {

inline constexpr int kRings = 4;
inline constexpr int kSlotsPerRing = 11;
inline constexpr float kSlotRadius0 = 1.5f;        // ring k: 1.5 + k
inline constexpr float kSegmentInner = 1.05f;      // + k
inline constexpr float kSegmentOuter = 1.95f;      // + k
inline constexpr float kSegmentHalfAngle = 13.7f;  // degrees; a slot is 360 / 11 = 32.7
inline constexpr float kCylinderRadius = 1.0f;
inline constexpr float kWedgeTip = 0.9f;    // ahead of the pivot
inline constexpr float kWedgeBack = 0.35f;  // behind the pivot
inline constexpr float kWedgeHalfWidth = 0.3f;
inline constexpr float kProbeRadius = 1.1f;     // + k: probe origins just inside the inner edge
inline constexpr float kProbeHalfAngle = 6.5f;  // degrees either side of the column
inline constexpr float kProbeLength = 0.5f;     // reaches the next ring in, never two
inline constexpr float kSpawnDistance = 7.5f;   // spawn point, below the board
inline constexpr float kFlightSpeed = 12.f;     // units per second
inline constexpr float kRingSpeed = 45.f;       // degrees per second at a rate factor of 1
inline constexpr int kSegmentSteps = 6;         // arc pieces of a segment mesh

inline float SlotRadius(int ring) { return kSlotRadius0 + static_cast<float>(ring); }

}  // namespace ringmerge::board
