// Analytics events that belong to a save. An event sent while a batch is open on the process's
// store (eng::KvStore::Batch) is held in the store's outbox inside that transaction and handed
// to the analytics service once the batch has committed, then released from the outbox; a
// batch that rolls back sends nothing. So a purchase or a run's start is stored exactly when its
// event is (or will be) sent, whenever the process is killed.
//
// At launch, what a kill left in the outbox is sent first (DeliverLeftovers). Exactly once: the
// event file is appended to before the message is released, so only the oldest held message can
// be already sent; each message records where its line goes in the event file (the file's size
// when it was held plus the lines held before it), and it counts as sent when the file ends with
// its line at or past that place.
//
// Events sent outside a batch go to the service at once, as they always did.
#pragma once
#include <string>

#include "framework/Platform/AnalyticsParameters.h"

namespace Orvane {

class AnalyticsOutbox {
 public:
  // Reports one event to the analytics service and sends its buffer: now, or after the open
  // batch commits (see above).
  static void Send(const std::string& name, const AnalyticsParameters& parameters);
  // Sends what the outbox of the process's store still holds, oldest first, and releases it.
  static void DeliverLeftovers();
};

}  // namespace Orvane
