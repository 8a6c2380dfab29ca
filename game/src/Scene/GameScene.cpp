/*
 * Builds the playing field in code: camera, background, central cylinder, rings of slots, spawner,
 * sounds and state saver, then the interface. RegisterGameTemplates must run before
 * BuildGameScene, because the board looks up the slice template by name and hands it to the slots
 * and the spawner. BuildSlice is the recipe behind that template. Components are wired by
 * assigning pointers right after they are added, so an object has to exist before whatever refers
 * to it.
 */
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "framework/Systems/AudioSystem/SoundBank.h"
#include "game/Game/BlendSlice.h"
#include "game/Game/BoardGeometry.h"
#include "game/Game/CollisionCallback.h"
#include "game/Game/Cylinder.h"
#include "game/Game/CylinderRotation/RingsHolder.h"
#include "game/Game/CylinderRotation/RotationCylinder.h"
#include "game/Game/CylinderRotation/SliceHolder.h"
#include "game/Game/Slice.h"
#include "game/Game/SliceStateSaver.h"
#include "game/Game/SlicesSpawner.h"
#include "game/Managers/BackGroundManager.h"
#include "game/Scene/BoardMeshes.h"
#include "game/Scene/GameTemplates.h"
#include "game/Scene/SceneUI.h"
#include "game/UI/MergeSound.h"
#include "game/UI/RunSounds.h"

namespace ringmerge {

using namespace board;
using eng::Object;
using eng::Quat;
using eng::Vec3;

namespace {

// Shared by registration and lookup; the two must use the same name for the board to find the
// template.
constexpr const char* kSliceTemplate = "Slice";

// The slice: a kinematic body whose visual morphs between the wedge and the ring segments.
void BuildSlice(Object& root) {
  auto& e = root.engine();
  // Kinematic, so forces and gravity leave the body alone and its movement comes from code.
  root.AddComponent<eng::Rigidbody>()->isKinematic = true;
  auto* trail = root.AddComponent<eng::TrailRenderer>();
  trail->time = 0.25f;

  Object* visual = e.CreateObject("Visual", &root);
  auto* blend = visual->AddComponent<BlendSlice>();
  // One shape per ring, all at the same place under the visual. They start disabled, as otherwise
  // every shape would draw at once.
  for (int k = 0; k < kRings; ++k) {
    Object* shape = e.CreateObject("Shape " + std::to_string(k), visual);
    auto* r = shape->AddComponent<eng::SkinnedMeshRenderer>();
    r->SetSharedMesh(meshes::SliceShape(k));
    r->SetEnabled(false);
    blend->slices[static_cast<size_t>(k)] = r;
  }
  Object* collider = e.CreateObject("Collider", visual);
  blend->meshCollider = collider->AddComponent<eng::MeshCollider>();
  // Sits on the collider's own object, not on the root, which is why the slice is given a pointer
  // to it below.
  auto* relay = collider->AddComponent<CollisionCallback>();

  // Two probe points per ring, stored as left then right: ring 0 fills entries 0 and 1, and the
  // right corner of ring 2 goes to entry 2 * 2 + 1 = 5. The positions array therefore needs 2 *
  // kRings entries.
  for (int k = 0; k < kRings; ++k) {
    for (int side = 0; side < 2; ++side) {
      Object* corner = e.CreateObject("Corner " + std::to_string(k) + (side == 0 ? " L" : " R"), &root);
      const float r = static_cast<float>(k) + kProbeRadius;
      Vec3 p = meshes::BoardPointInSlice(k, r, side == 0 ? -kProbeHalfAngle : kProbeHalfAngle);
      Vec3 centre{0, 0, SlotRadius(k)};
      corner->transform().SetLocalPosition(p);
      // Turns the corner's forward axis from the probe point towards the centre of the slot on
      // ring k, in the slice's own space.
      corner->transform().SetLocalRotation(Quat::LookRotation(centre - p));
      blend->positions[static_cast<size_t>(2 * k + side)] = &corner->transform();
    }
  }
  Object* left = e.CreateObject("Left Ray", &root);
  Object* right = e.CreateObject("Right Ray", &root);
  // The same two transforms serve BlendSlice, through these fields, and Slice, as its
  // rayCastPositions. Moving one changes what both see.
  blend->leftRay = &left->transform();
  blend->rightRay = &right->transform();

  Object* label = e.CreateObject("Label", &root);
  label->transform().SetLocalPosition({0, 0.3f, 0});
  auto* text = label->AddComponent<eng::TextMesh>();
  text->fontSize = 0.45f;
  Object* count = e.CreateObject("Count", &root);
  auto* countText = count->AddComponent<eng::TextMesh>();
  countText->fontSize = 0.5f;
  countText->backing = {0.05f, 0.05f, 0.08f, 0.82f};  // reads as one number over the labels it rises past
  countText->onTop = true;
  Object* burst = e.CreateObject("Burst", &root);
  auto* ps = burst->AddComponent<eng::ParticleSystem>();
  ps->burstCount = 14;
  ps->lifetime = 0.6f;
  ps->speed = 3.5f;

  // The slice component last: its creation callback finds everything above.
  auto* slice = root.AddComponent<Slice>();
  slice->blendSlice = blend;
  slice->text = text;
  slice->rayCastPositions = {blend->leftRay, blend->rightRay};
  slice->maxDistance = kProbeLength;
  slice->speed = kFlightSpeed;
  slice->collision = relay;
  slice->trail = trail;
  slice->count = countText;
}

void BuildBoard(eng::Engine& e) {
  const eng::Prefab* sliceTemplate = eng::Resources::LoadTemplate(kSliceTemplate);

  Object* cam = e.CreateObject("Main Camera");
  // High above the board and slightly towards the spawner's side, looking down at a point short of
  // the centre, so that both the rings and the waiting slice are in view.
  cam->transform().SetPosition({0, 17, -5.5f});
  cam->transform().LookAt({0, 0, -1.6f});
  cam->AddComponent<eng::Camera>();

  Object* background = e.CreateObject("Background");
  background->transform().SetPosition({0, -0.5f, -1.5f});
  auto* bgRenderer = background->AddComponent<eng::MeshRenderer>();
  bgRenderer->mesh = meshes::Quad(40, 40);
  auto* bgManager = background->AddComponent<BackGroundManager>();
  bgManager->meshRenderer = bgRenderer;
  bgManager->gradient = background->AddComponent<eng::BackgroundGradient>();

  Object* cylinderObj = e.CreateObject("Cylinder");
  // The collider and the visible disc share kCylinderRadius, so a slice touches the cylinder where
  // it is drawn.
  cylinderObj->AddComponent<eng::SphereCollider>()->SetRadius(kCylinderRadius);
  Object* cylVisual = e.CreateObject("Visual", cylinderObj);
  auto* cylBlend = cylVisual->AddComponent<BlendSlice>();
  // The cylinder keeps a single shape, so it uses the one renderer in slicesSingle instead of a
  // set per ring.
  cylBlend->isSingle = true;
  cylBlend->slicesSingle = cylVisual->AddComponent<eng::MeshRenderer>();
  cylBlend->slicesSingle->mesh = meshes::Disc(kCylinderRadius, 32);
  Object* cylLabel = e.CreateObject("Label", cylinderObj);
  cylLabel->transform().SetLocalPosition({0, 0.5f, 0});
  auto* cylText = cylLabel->AddComponent<eng::TextMesh>();
  cylText->fontSize = 0.6f;
  auto* cylinder = cylinderObj->AddComponent<Cylinder>();
  cylinder->blendSlice = cylBlend;
  cylinder->text = cylText;

  Object* rings = e.CreateObject("Rings");
  std::vector<eng::Ref<SliceHolder>> saveList;
  std::vector<eng::Ref<RotationCylinder>> ringList;
  for (int k = 0; k < kRings; ++k) {
    Object* ringObj = e.CreateObject("Ring " + std::to_string(k), rings);
    for (int i = 0; i < kSlotsPerRing; ++i) {
      Object* slotObj = e.CreateObject("Slot " + std::to_string(i), ringObj);
      // Slot 0 lies on the +z axis and the angle grows towards +x: a slot a quarter of the way
      // round has a = 90 degrees and sits at (SlotRadius(k), 0, 0).
      const float a = 360.f * static_cast<float>(i) / static_cast<float>(kSlotsPerRing) * eng::kDeg2Rad;
      Vec3 p{SlotRadius(k) * std::sin(a), 0, SlotRadius(k) * std::cos(a)};
      slotObj->transform().SetLocalPosition(p);
      // The slot faces the middle of the board, since -p points from the slot back to the ring's
      // centre.
      slotObj->transform().SetLocalRotation(Quat::LookRotation(-p));
      auto* holder = slotObj->AddComponent<SliceHolder>();
      holder->sliceTemplate = sliceTemplate;
      // Filled ring by ring, so slot i of ring k has index k * kSlotsPerRing + i. Changing the
      // loop order changes which holder stands at each index.
      saveList.push_back(holder);
    }
    auto* ring = ringObj->AddComponent<RotationCylinder>();
    ring->speed = kRingSpeed;
    ring->rotate = true;
    ring->lerpSpeed = 1;
    ringList.push_back(ring);
  }
  // Rings are listed from index 0 upwards, the same numbering that SlotRadius and the slice shapes
  // use.
  rings->AddComponent<RingsHolder>()->rotationCylinders = ringList;
  // A faint guide along each ring's slots, on the board under everything on it.
  for (int k = 0; k < kRings; ++k) {
    constexpr int kGuideSteps = 96;
    auto* guide = rings->AddComponent<eng::LineRenderer>();
    // 96 points lie 3.75 degrees apart; the loop flag draws the last stretch from point 95 back to
    // point 0.
    for (int i = 0; i < kGuideSteps; ++i) {
      const float a = 2 * 3.14159265f * static_cast<float>(i) / kGuideSteps;
      guide->points.push_back({SlotRadius(k) * std::sin(a), 0, SlotRadius(k) * std::cos(a)});
    }
    guide->loop = true;
    guide->width = 2;
    guide->color = {1, 1, 1, 0.07f};
  }

  Object* spawnerObj = e.CreateObject("Spawner");
  // The rings stay at the origin, so SlicesSpawner::Distance() comes to kSpawnDistance.
  spawnerObj->transform().SetPosition({0, 0, -kSpawnDistance});
  auto* spawner = spawnerObj->AddComponent<SlicesSpawner>();
  spawner->sliceTemplate = sliceTemplate;
  // Found by component lookup, so RingsHolder must already have been added to the rings object.
  spawner->ringsHolder = rings->GetComponent<RingsHolder>();

  // The merge sound: a bright blip whose pitch climbs with quick repeats and sinks back.
  Object* sound = e.CreateObject("Merge Sound");
  auto* source = sound->AddComponent<eng::AudioSource>();
  auto* pitch = sound->AddComponent<Orvane::CustomAudioPitchController>();
  pitch->audioSource = source;
  pitch->audioClip = Orvane::SoundBank::MergeBlip();
  pitch->volume = 0.6f;
  pitch->startPitch = 1.0f;
  pitch->minPitch = 1.0f;
  pitch->maxPitch = 1.6f;
  // Between 1.0 and 1.6 there is room for seven full steps, up to 1.56; an eighth would pass the
  // maximum.
  pitch->pitchIncrementStep = 0.08f;
  pitch->pitchDecrementSpeed = 0.25f;
  sound->AddComponent<MergeSound>()->effect = pitch;
  // The run's other moments and the music.
  sound->AddComponent<RunSounds>()->spawner = spawner;
  sound->AddComponent<MusicPlayer>();

  Object* saverObj = e.CreateObject("Slice State Saver");
  // Comes after the ring loops, as the list must already hold every slot when it is copied here.
  saverObj->AddComponent<SliceStateSaver>()->sliceHolders = saveList;
}

}  // namespace

void RegisterGameTemplates() {
  eng::Resources::RegisterTemplate(kSliceTemplate, {"Slice", &BuildSlice});
  RegisterUITemplates();
}

void BuildGameScene(eng::Engine& engine) {
  // The board goes first: the interface ends by creating the UIManager, which writes the Menu
  // state, and the board's objects exist by then.
  BuildBoard(engine);
  BuildSceneUI(engine);
}

}  // namespace ringmerge
