// Plays the merge sound, rising in pitch with quick repeats, whenever a merge scores.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "framework/Systems/AudioSystem/CustomAudioPitchController.h"

namespace ringmerge {

class MergeSound : public eng::Component {
 public:
  eng::Ref<Orvane::CustomAudioPitchController> effect;
  void Awake() override;
  void OnScore();

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

}  // namespace ringmerge
