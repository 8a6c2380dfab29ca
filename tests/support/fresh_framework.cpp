// Linked into the suites over the framework: after every case (once its fixture is gone) the
// framework context is torn down, so the next case starts the framework afresh even when the
// cases share one process (a suite binary run by hand, --gtest_repeat).
#include <gtest/gtest.h>

#include "framework/OrvaneContext.h"

namespace {

struct FreshFramework : ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { Orvane::OrvaneContext::Teardown(); }
};

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFramework);  // gtest owns it
  return true;
}();

}  // namespace
