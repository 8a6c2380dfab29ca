/*
 * Defines the audio manager's initialization, which has an empty body here.
 */
#include "framework/Systems/AudioSystem/AudioManager.h"

namespace Orvane {
void AudioManager::Initialize() {}
}  // namespace Orvane
