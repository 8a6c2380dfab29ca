// The new-merge popup.
#pragma once

namespace ringmerge {

class NewMerge {
 public:
  // Value exponent of the piece the popup celebrates; written just before NewMatch.
  static inline int value = 0;
};

}  // namespace ringmerge
