// Marker for a reference to a settings asset whose fields an editor shows inline. It carries
// nothing and does nothing at run time.
#pragma once

namespace Orvane {

struct ExpandableAttribute {};

}  // namespace Orvane
