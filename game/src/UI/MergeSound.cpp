/*
 * Plays the assigned effect on every score change, for as long as the component is subscribed,
 * Awake to OnDestroy.
 */
#include "game/UI/MergeSound.h"

#include "game/Managers/ScoreManager.h"

namespace ringmerge {

void MergeSound::Awake() { ScoreManager::OnScoreChange.Add(this, &MergeSound::OnScore); }
void MergeSound::OnDestroy() { ScoreManager::OnScoreChange.Remove(this, &MergeSound::OnScore); }
void MergeSound::OnScore() {
  if (effect) effect->PlayEffect();
}

}  // namespace ringmerge
