// Plays the merge sound, rising in pitch with quick repeats, whenever a merge scores.
#pragma once
#include "engine/component.h"
#include "framework/Systems/AudioSystem/CustomAudioPitchController.h"

namespace ringmerge {

class MergeSound : public eng::Component {
 public:
  eng::Ref<Orvane::CustomAudioPitchController> effect;
  void Awake() override;
  void OnDestroy() override;
  void OnScore();
};

}  // namespace ringmerge
