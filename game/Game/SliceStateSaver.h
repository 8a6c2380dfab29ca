// Placeholder of the slot saver; the gameplay replaces it.
#pragma once
#include "engine/component.h"

namespace ringmerge {
class SliceStateSaver : public eng::Component {};
}  // namespace ringmerge
