// What a merge probe looks for on a struck object.
#pragma once
#include <string>

namespace ringmerge {

class IMergeable {
 public:
  virtual ~IMergeable() = default;
  // Take in a piece of exponent value; true when the merge happened.
  virtual bool Upgrade(int value) = 0;
  virtual const std::string& Name() const = 0;  // the piece's object name
};

// An empty marker nothing implements or tests for.
class ISliceMergeComponent {};

}  // namespace ringmerge
