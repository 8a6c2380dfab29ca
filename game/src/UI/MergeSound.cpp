/*
 * Plays the effect on each score change, or nothing when none is set.
 */
#include "game/UI/MergeSound.h"

#include "game/Managers/ScoreManager.h"

namespace ringmerge {

void MergeSound::Awake() { connections_ += ScoreManager::OnScoreChange.Add(this, &MergeSound::OnScore); }

void MergeSound::OnScore() {
  if (effect) effect->PlayEffect();
}

}  // namespace ringmerge
